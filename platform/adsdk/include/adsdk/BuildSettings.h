#pragma once
// Advertising settings that differ per build: the ad-unit identifiers, the rewarded-video
// game identifier, the desktop SDK's catalogue address and the house-ads document address.
// They are CMake cache values (see platform/ads/CMakeLists.txt); the defaults are test
// identifiers and no addresses, so a build that sets nothing serves the shipped test ads.

#include <string>

namespace sky::ads {

struct BuildSettings {
    std::string interstitialAdUnit;
    std::string bannerAdUnit;
    std::string rewardedGameId;
    bool rewardedTestMode = true;
    /// An http(s) ad catalogue for the desktop SDK ("" serves the creatives in assets/ads/).
    std::string catalogueAddress;
    /// The house-ads document ("": none; SKYLIFT_HOUSE_ADS_URL may still name one).
    std::string houseAdsAddress;
};

const BuildSettings& Build();

}  // namespace sky::ads
