/*
 * Runs a chase from the distance between this vehicle and the player, measured anew each frame.
 * OnFrame first lets Far or Near update the marker, the capture meter and the reticle, then
 * applies the limits that reset the timer, lose the level or win it, so those limits see the
 * values just changed. The capture meter lives in the HUD as capturedCount, while time,
 * targetLocked and isfailed are kept here. Without a player transform OnFrame does nothing.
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
#include "path/PathFollower.h"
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
// Applied once per frame, so filling the meter from 0 to kMeterFull takes about 1000 frames.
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

void LoseChase(GamePlayUiManager* hud) {
    if (hud) hud->GameOver();
    if (GameManager::instance) GameManager::instance->isGameOver = true;
}

}  // namespace

void ChaseableCar::OnFirstFrame() {
    // The GameManager's player replaces a reference set beforehand; when it has none, the earlier
    // reference is kept.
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

// Takes the sign of a dot product on the ground plane, so height plays no part. Facing (0, 0, 1)
// with the player offset by (5, 40, -3) gives -3, which means behind.
bool ChaseableCar::PlayerAhead() const {
    const sky::Transform* player = Player.Get();
    if (!player) return false;
    // The way it drives: along its path where it has one (it may not have set off yet).
    sky::Vec3 facing = GetTransform().Forward();
    // A path with some length gives the direction at the distance driven. One without length falls
    // back to its first two points, and failing that the object's own forward direction is used.
    if (const auto* path = GetObject().GetComponent<sky::PathFollower>()) {
        if (path->Path().Length() > 0)
            facing = path->Path().DirectionAt(path->Distance());
        else if (path->points.size() >= 2)
            facing = path->points[1] - path->points[0];
    }
    const sky::Vec3 toPlayer = player->Position() - GetTransform().Position();
    return facing.x * toPlayer.x + facing.z * toPlayer.z > 0;
}

// If the marker or the image at this index is missing, the marker keeps the look it had.
void ChaseableCar::ShowLook(size_t index) {
    sky::Image* marker = mainTargetSprite.Get();
    sky::Image* look = index < target.size() ? target[index].Get() : nullptr;
    if (!marker || !look) return;
    marker->sprite = look->sprite;
    marker->SetColor(look->color);
}

void ChaseableCar::Far() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (sky::WorldText* label = DistanceText.Get()) label->color = kFarColor;
    ShowLook(0);
    // The third star is lost by falling back out of reach, not by a start that is still out of
    // it (a tank first closed in on).
    if (closedIn_)
        if (LevelHandler* level = GameManager::CurrentLevel()) level->distanceNotMaintained = true;
    // A meter at or below one step is left as it is, so draining does not take it under zero.
    if (isPoliceChase && hud && hud->capturedCount > kMeterStep) {
        SetShown(hud->capturedTextObject, true);
        hud->capturedCount -= kMeterStep;
        WriteMeter(*hud, sky::FormatHash(hud->capturedCount));
    }
    if (isTank) {
        // The lock is lost at once, while the reticle is shown again and glides home over as many
        // frames as its speed needs.
        targetLocked = false;
        if (sky::Object* reticle = hud ? hud->targetImage.Get() : nullptr) {
            reticle->SetActive(true);
            if (sky::Transform* home = ReticleHome()) {
                sky::Transform& t = reticle->GetTransform();
                t.SetPosition(MoveTowards(t.Position(), home->Position(), kReticleSpeed * sky::DeltaTime()));
            }
        }
    }
}

void ChaseableCar::Near() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    // Far leaves this count alone, so a short spell beyond dangerDistance pauses it; OnFrame
    // clears it at the outer limits.
    time += sky::DeltaTime();
    closedIn_ = true;
    if (sky::WorldText* label = DistanceText.Get()) label->color = kNearColor;
    ShowLook(1);
    // Filling waits until maxAllowedTime seconds have been spent near. A meter at exactly
    // kMeterFull may still take a step; OnFrame tests for a full meter later in the same frame.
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
            // Read afresh each frame because the goal can move. At 60 frames a second the reticle
            // covers at most 0.5 units a frame, so a gap of 10 units takes at least 20 frames.
            const sky::Vec3 lockPoint = marker->GetTransform().Position();
            t.SetPosition(MoveTowards(t.Position(), lockPoint, kReticleSpeed * sky::DeltaTime()));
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

    // At exactly dangerDistance neither runs, so the marker, meter and reticle keep their state
    // for that frame.
    if (distance > dangerDistance)
        Far();
    else if (distance < dangerDistance)
        Near();

    const bool tooFar = distance > maxAllowedDistance;
    // isfailed keeps this loss from being declared again on later frames. A police chase is left
    // out: past maxAllowedDistance it loses its meter and time below, and the level only past
    // kPoliceLoseDistance.
    if (tooFar && !isfailed && !isPoliceChase) {
        LoseChase(hud);
        isfailed = true;
    }
    // With the time cleared as well as the meter, a helicopter that catches up again has to stay
    // near for maxAllowedTime before the meter moves.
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

    if (distance < maxAllowedDistance && isPoliceChase && !isfailed && hud &&
        hud->capturedCount >= kMeterFull) {
        if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelSuccess();
        if (GameManager::instance) GameManager::instance->isGameOver = true;
        time = 0;
        // The flag marks a win as well as a loss, so a meter that stays full does not call
        // LevelSuccess again on the next frame.
        isfailed = true;
        sky::LogInfo("Level Complete");
    }
}

}  // namespace skylift
