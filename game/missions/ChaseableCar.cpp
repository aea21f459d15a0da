/*
 * Measures one distance per frame, vehicle to helicopter, and drives the whole chase from it. The
 * frame first applies the far or near state, which moves the marker look, the capture meter and
 * the reticle, and then tests the limits for losing or winning. The near time and the HUD's
 * captured count carry over between frames, so the order matters: a limit test can clear what the
 * near or far step has just changed. The outcome goes to the HUD, the current level and the game
 * manager's game-over flag.
 */
#include "missions/ChaseableCar.h"

#include "core/Format.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/MissionUtil.h"
#include "render/WorldText.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ChaseableCar) {
    r.Field("Player", &ChaseableCar::Player);
    r.Field("distance", &ChaseableCar::distance);
    r.Field("time", &ChaseableCar::time);
    r.Field("maxAllowedDistance", &ChaseableCar::maxAllowedDistance);
    r.Field("maxAllowedTime", &ChaseableCar::maxAllowedTime);
    r.Field("dangerDistance", &ChaseableCar::dangerDistance);
    r.Field("isPoliceChase", &ChaseableCar::isPoliceChase);
    r.Field("isTank", &ChaseableCar::isTank);
    r.Field("target", &ChaseableCar::target);
    r.Field("mainTargetSprite", &ChaseableCar::mainTargetSprite);
    r.Field("DistanceText", &ChaseableCar::DistanceText);
    r.Field("targetLocked", &ChaseableCar::targetLocked);
}

namespace {

constexpr sky::Color kFarColor{1, 0, 0, 1};
constexpr sky::Color kNearColor{0, 1, 0, 1};
constexpr float kMeterStep = 0.1f;
constexpr float kMeterFull = 100;

// The reticle's rest point on the helicopter.
sky::Transform* ReticleHome() {
    GameManager* gm = GameManager::instance;
    HelicopterController* heli = gm ? gm->Helicopter() : nullptr;
    return heli ? heli->targetImageTransforms.Get() : nullptr;
}

void WriteMeter(GamePlayUiManager& hud, const std::string& text) {
    if (sky::Text* t = hud.captureCountText.Get()) t->SetText(text);
}

// The game-over flag is set even when there is no HUD to show the loss.
void LoseChase(GamePlayUiManager* hud) {
    if (hud) hud->GameOver();
    if (GameManager::instance) GameManager::instance->isGameOver = true;
}

}  // namespace

// A player known to the game manager replaces whatever Player the scene set; without one the
// scene's value stays. With neither, OnFrame returns at once and no chase rule runs.
void ChaseableCar::OnFirstFrame() {
    if (GameManager* gm = GameManager::instance)
        if (sky::Object* player = gm->_player.Get()) Player = &player->GetTransform();
    if (!Player) sky::LogWarning("ChaseableCar: no player helicopter to measure the distance to");
    // A new police chase starts from an empty meter, also when an earlier one filled it in
    // this scene.
    if (isPoliceChase)
        if (GamePlayUiManager* hud = GamePlayUiManager::instance) {
            hud->capturedCount = 0;
            WriteMeter(*hud, "0");
        }
    // The reticle starts from its rest point on the helicopter, not from wherever the HUD left it.
    if (isTank)
        if (GamePlayUiManager* hud = GamePlayUiManager::instance)
            if (sky::Object* reticle = hud->targetImage.Get())
                if (sky::Transform* home = ReticleHome())
                    reticle->GetTransform().SetPosition(home->Position());
}

// An index past the end of the list or an empty handle leaves the marker as it was, so a vehicle
// may have fewer than two looks.
void ChaseableCar::ShowLook(size_t index) {
    sky::Image* marker = mainTargetSprite.Get();
    sky::Image* look = index < target.size() ? target[index].Get() : nullptr;
    if (!marker || !look) return;
    marker->sprite = look->sprite;
    marker->SetColor(look->color);
}

// Runs on each frame beyond dangerDistance. It leaves the near time alone, so a short slip outward
// does not by itself restart the wait before the meter fills.
void ChaseableCar::Far() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (sky::WorldText* label = DistanceText.Get()) label->color = kFarColor;
    ShowLook(0);
    if (LevelHandler* level = GameManager::CurrentLevel()) level->distanceNotMaintained = true;
    // The test keeps the meter from going negative: 5 drops to 4.9, while a reading of 0.1 or less
    // is left as it is.
    if (isPoliceChase && hud && hud->capturedCount > kMeterStep) {
        SetShown(hud->capturedTextObject, true);
        hud->capturedCount -= kMeterStep;
        WriteMeter(*hud, sky::FormatHash(hud->capturedCount));
    }
    if (isTank) {
        targetLocked = false;
        if (sky::Object* reticle = hud ? hud->targetImage.Get() : nullptr) {
            reticle->SetActive(true);
            if (sky::Transform* home = ReticleHome()) {
                sky::Transform& t = reticle->GetTransform();
                // The step is scaled by the frame time, so the speed does not depend on the frame
                // rate: at 0.02 s per frame the reticle moves at most 0.6 units.
                t.SetPosition(MoveTowards(t.Position(), home->Position(), kReticleSpeed * sky::DeltaTime()));
            }
        }
    }
}

// Runs on each frame nearer than dangerDistance and is the one place where the near time grows.
void ChaseableCar::Near() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    time += sky::DeltaTime();
    if (sky::WorldText* label = DistanceText.Get()) label->color = kNearColor;
    ShowLook(1);
    // Filling starts once the near time has reached maxAllowedTime and then adds 0.1 per frame, so
    // an empty meter needs about 1000 such frames to reach 100.
    if (isPoliceChase && hud && hud->capturedCount <= kMeterFull && time >= maxAllowedTime) {
        SetShown(hud->capturedTextObject, true);
        hud->capturedCount += kMeterStep;
        WriteMeter(*hud, sky::FormatHash(hud->capturedCount));
    }
    if (isTank) {
        sky::Object* reticle = hud ? hud->targetImage.Get() : nullptr;
        sky::Image* marker = mainTargetSprite.Get();
        if (reticle && marker) {
            sky::Transform& t = reticle->GetTransform();
            const sky::Vec3 lockPoint = marker->GetTransform().Position();
            t.SetPosition(MoveTowards(t.Position(), lockPoint, kReticleSpeed * sky::DeltaTime()));
            // The lock is taken when the reticle arrives, not when the vehicle comes near. The
            // reticle is then hidden, and the lock holds until Far clears it.
            if (sky::SamePosition(t.Position(), lockPoint)) {
                reticle->SetActive(false);
                targetLocked = true;
            }
        }
    }
}

void ChaseableCar::OnFrame() {
    sky::Transform* player = Player.Get();
    if (!player) return;
    GamePlayUiManager* hud = GamePlayUiManager::instance;

    distance = glm::length(GetTransform().Position() - player->Position());
    if (sky::WorldText* label = DistanceText.Get()) label->SetText(sky::FormatHash(distance) + "m");

    // At exactly dangerDistance neither runs, so colours, meter, reticle and near time keep their
    // last state.
    if (distance > dangerDistance)
        Far();
    else if (distance < dangerDistance)
        Near();

    const bool tooFar = distance > maxAllowedDistance;
    // isfailed makes this loss happen once. Police chases are left out because passing
    // maxAllowedDistance costs them the meter instead, and they are lost at kPoliceLoseDistance.
    if (tooFar && !isfailed && !isPoliceChase) {
        LoseChase(hud);
        isfailed = true;
    }
    // Clearing the near time along with the meter means the helicopter must stay near for
    // maxAllowedTime again before filling resumes.
    if (tooFar && isPoliceChase) {
        time = 0;
        if (hud) {
            SetShown(hud->capturedTextObject, true);
            hud->capturedCount = 0;
            WriteMeter(*hud, "0");
        }
    }
    if (tooFar && isTank) time = 0;
    if (isPoliceChase && distance > kPoliceLoseDistance) {
        time = 0;
        LoseChase(hud);
    }
    if (isTank && distance > kTankLoseDistance) {
        time = 0;
        LoseChase(hud);
    }

    // isfailed is set on a win as well, so the level's success is reported once although the meter
    // stays full on later frames.
    if (distance < maxAllowedDistance && isPoliceChase && !isfailed && hud &&
        hud->capturedCount >= kMeterFull) {
        if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelSuccess();
        if (GameManager::instance) GameManager::instance->isGameOver = true;
        time = 0;
        isfailed = true;
        sky::LogInfo("Level Complete");
    }
}

}  // namespace skylift
