/*
 * Plays a rewarded video if the SDK has one ready and otherwise goes straight to AdsManager for an
 * interstitial. After a video the SDK's result is posted to the main loop, where
 * CallBackForRewardedVideoAd logs it and asks for the interstitial, so both paths end in the same
 * call.
 */
#include "ads/VexaAds.h"

#include "ads/AdsManager.h"
#include "adsdk/Ads.h"
#include "adsdk/BuildSettings.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "system/MainThread.h"

namespace skylift {

VexaAds* VexaAds::instance = nullptr;

SKY_REGISTER(VexaAds) {
    r.Field("gameID", &VexaAds::gameID);
    r.Field("isTestModeOn", &VexaAds::isTestModeOn);
    r.Field("rewardedVidAdID", &VexaAds::rewardedVidAdID);
    r.Method("ShowRewardedVideoAd", &VexaAds::ShowRewardedVideoAd);
}

VexaAds::VexaAds()
    : gameID(sky::ads::Build().rewardedGameId), isTestModeOn(sky::ads::Build().rewardedTestMode) {}

void VexaAds::OnCreate() {
    if (!instance) {
        instance = this;
        sky::Engine::Get().KeepAcrossLoads(&GetObject());
    } else if (instance != this) {
        sky::Destroy(&GetObject());
    }
    sky::ads::RewardedAds().Initialize(gameID, isTestModeOn);
}

void VexaAds::OnRemove() {
    // Leaves the pointer alone when a later copy is the one removed.
    if (instance == this) instance = nullptr;
}

void VexaAds::ShowRewardedVideoAd() {
    sky::ads::RewardedVideoSdk& sdk = sky::ads::RewardedAds();
    if (sdk.IsReady(rewardedVidAdID)) {
        // A handle, since this component may be gone when the result arrives; the posted call then
        // does nothing.
        sky::Handle<VexaAds> self = this;
        sky::ads::ShowOptions options;
        // The outcome may come on the SDK's thread: it is handled on the main loop.
        options.resultCallback = [self](sky::ads::ShowResult result) {
            sky::PostToMainThread([self, result] {
                if (VexaAds* v = self.Get()) v->CallBackForRewardedVideoAd(int(result));
            });
        };
        sdk.Show(rewardedVidAdID, std::move(options));
        return;
    }
    sky::LogInfo("VexaAds: Ad not ready");
    // With no AdsManager in the run, the request simply ends here.
    if (AdsManager::instance) AdsManager::instance->ShowInterstitialAd();
}

void VexaAds::CallBackForRewardedVideoAd(int result) {
    switch (result) {
        case int(sky::ads::ShowResult::Failed):
            sky::LogError("The ad failed to be shown.");
            break;
        case int(sky::ads::ShowResult::Skipped):
            sky::LogInfo("The ad was skipped before reaching the end.");
            break;
        case int(sky::ads::ShowResult::Finished):
            sky::LogInfo("The ad was successfully shown.");
            break;
        default:
            break;
    }
    // Reached for every result, an unlisted one included, because the cases above only log.
    if (AdsManager::instance) AdsManager::instance->ShowInterstitialAd();
}

}  // namespace skylift
