/*
 * Passes each enabling to VexaAds, which turns to an interstitial when no rewarded video is ready.
 */
#include "ads/SHOWAD.h"

#include "ads/VexaAds.h"
#include "core/Log.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(SHOWAD) {}

void SHOWAD::OnEnable() {
    if (VexaAds::instance)
        VexaAds::instance->ShowRewardedVideoAd();
    else
        sky::LogInfo("SHOWAD: there is no VexaAds in this run");
}

}  // namespace skylift
