/*
 * Turns enabling and disabling into show and hide calls on AdsManager, which in turn enables the
 * main menu's trigger on scene changes and banner loads.
 */
#include "ads/SHOWBIXO.h"

#include "ads/AdsManager.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(SHOWBIXO) {}

void SHOWBIXO::OnEnable() {
    sky::LogInfo(sky::Engine::Get().ActiveScene().Name() + " : Banner Ad Show()");
    if (AdsManager::instance)
        AdsManager::instance->ShowBannerAd();
    else
        sky::LogInfo("SHOWBIXO: there is no AdsManager in this run");
}

void SHOWBIXO::OnDisable() {
    if (AdsManager::instance) AdsManager::instance->HideBannerView();
}

}  // namespace skylift
