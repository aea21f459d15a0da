/*
 * Turns trigger notices about fire volumes into lost health, and the last of them into a won
 * level. Enter and stay notices both end in Douse, which uses a step counter and a list of fires
 * already handled to take one dose per fire and step. The health itself lives in the
 * FireEndScript, as do the two once-only switches that start the flame schedule and grant the win.
 */
#include "missions/DetectFire.h"

#include <algorithm>

#include "core/Format.h"
#include "core/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "missions/FireEndScript.h"
#include "missions/MissionLinks.h"
#include "physics/Collider.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(DetectFire) {}

namespace {

constexpr float kDousePerStep = 0.5f;
constexpr float kEffectInterval = 0.5f;

bool IsFire(const sky::TriggerNotice& notice) { return notice.otherTag == "fire"; }

FireEndScript* FireOf(const sky::Collider* volume) {
    return volume ? volume->GetObject().GetComponentInParent<FireEndScript>() : nullptr;
}

}  // namespace

// Notices that arrive between two increments share one number, which is how Douse tells a repeated
// report from a new step.
void DetectFire::OnPhysicsStep() { ++physicsSteps_; }

void DetectFire::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (!IsFire(notice)) return;
    // A stream that slid off a fire and comes back onto one douses again.
    isStay = false;
    Douse(notice);
}

void DetectFire::OnTriggerStay(const sky::TriggerNotice& notice) {
    if (IsFire(notice)) Douse(notice);
}

void DetectFire::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (!IsFire(notice)) return;
    BR = notice.otherCollider;
    // From here on Douse returns at once, so stay notices have no effect until the next enter
    // notice clears the flag.
    isStay = true;
}

void DetectFire::Douse(const sky::TriggerNotice& notice) {
    if (isStay) return;
    BR = notice.otherCollider;
    FireEndScript* fire = FireOf(notice.otherCollider);
    if (!fire) return;

    // The first dose under a new step number empties the list. Without this a fire would be doused
    // once and then skipped for good.
    if (dousedStep_ != physicsSteps_) {
        dousedThisStep_.clear();
        dousedStep_ = physicsSteps_;
    }
    if (std::any_of(dousedThisStep_.begin(), dousedThisStep_.end(), [&](const auto& f) { return f == fire; }))
        return;
    dousedThisStep_.emplace_back(fire);

    // The win takes one touch more than the health does: 100 falls to 0 in 200 doses, and the
    // 201st finds it spent and goes on below.
    if (fire->FireHealth > 0) {
        // Never below 0: a health the scene set off the 0.5 grid still ends exactly at 0.
        fire->FireHealth = std::max(0.0f, fire->FireHealth - kDousePerStep);
        SetHudText(&GamePlayUiManager::fireHealthText, sky::FormatHash(fire->FireHealth));
        if (fire->StartGoingOut()) fire->StartRoutine(delayedfire(fire));
        return;
    }
    // A spent fire is won once, not on every step the stream stays on it.
    if (!fire->PutOut()) return;
    SetHudText(&GamePlayUiManager::fireHealthText, "0");
    isFirEnd = true;
    // Health can run out before the timed schedule is through, so whatever still burns is switched
    // off here.
    for (const auto& effect : fire->FirePrticles)
        if (sky::Object* o = effect.Get()) o->SetActive(false);
    if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelSuccess();
    if (GameManager::instance) GameManager::instance->isGameOver = true;
    sky::LogInfo("Fire finish");
}

sky::Routine DetectFire::delayedfire(sky::Handle<FireEndScript> fire) const {
    for (size_t index = 0;; ++index) {
        // The index is tested on both sides of the wait, because the fire may be gone or its list
        // shorter by the time the routine resumes. With four effects they go off 0.5, 1, 1.5 and 2
        // s after the start, whatever the health is by then.
        if (!fire || index >= fire->FirePrticles.size()) co_return;
        co_await sky::Wait(kEffectInterval);
        if (!fire || index >= fire->FirePrticles.size()) co_return;
        if (sky::Object* effect = fire->FirePrticles[index].Get()) effect->SetActive(false);
    }
}

}  // namespace skylift
