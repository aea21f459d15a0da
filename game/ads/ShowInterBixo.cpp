/*
 * Forwards each enabling to AdsManager, which may show the ad, request a new one or close the app.
 */
#include "ads/ShowInterBixo.h"

#include "ads/AdsManager.h"
#include "core/Log.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(ShowInterBixo) {}

void ShowInterBixo::OnEnable() {
    if (AdsManager::instance)
        AdsManager::instance->ShowInterstitialAd();
    else
        sky::LogInfo("ShowInterBixo: there is no AdsManager in this run");
}

}  // namespace skylift
