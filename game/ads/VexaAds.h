#pragma once
// Rewarded videos. Asks the rewarded-video SDK to initialise, plays the placement when it is
// ready and logs the outcome; after every video, and instead of one when none is ready, an
// interstitial is asked for. No reward is granted for a video.
//
// A persistent singleton: the first one created survives scene loads; a later copy removes
// its own object (and still asks the SDK to initialise, which then has nothing new to do).

#include <string>

#include "scene/Component.h"

namespace skylift {

class VexaAds : public sky::Component {
public:
    static VexaAds* instance;

    /// The SDK's game identifier and test mode: the build's values unless the layout sets others.
    std::string gameID;
    bool isTestModeOn = false;
    std::string rewardedVidAdID = "rewarded";

    VexaAds();
    void OnCreate() override;
    void OnRemove() override;

    void ShowRewardedVideoAd();
    /// The outcome of a video (0 failed, 1 skipped, 2 finished), on the main loop.
    void CallBackForRewardedVideoAd(int result);
};

}  // namespace skylift
