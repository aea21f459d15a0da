/*
 * Gathers the SKY_ build values into one constant object, built on the first call and returned by
 * reference after that.
 */
#include "adsdk/BuildSettings.h"

namespace sky::ads {

const BuildSettings& Build() {
    static const BuildSettings settings{SKY_ADS_INTERSTITIAL_ID,  SKY_ADS_BANNER_ID,
                                        SKY_ADS_REWARDED_GAME_ID, SKY_ADS_REWARDED_TEST != 0,
                                        SKY_ADS_CATALOGUE_URL,    SKY_HOUSE_ADS_URL};
    return settings;
}

}  // namespace sky::ads
