/*
 * Takes a hit from each missile trigger, subtracts the damage that the missile itself carries and
 * mirrors the result on the HUD. The first frame must run before hits count properly, since it
 * copies Health into CurrentHealth. When the health is used up, the object is deactivated and the
 * level is reported as won.
 */
#include "missions/HealthHandler.h"

#include "core/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/HomingMissile.h"
#include "missions/MissionUtil.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(HealthHandler) {
    r.Field("Health", &HealthHandler::Health);
    r.Field("CurrentHealth", &HealthHandler::CurrentHealth);
    r.Field("BlastParticles", &HealthHandler::BlastParticles);
}

namespace {

// The level whose target reads "Helicopter Health" on its panel.
constexpr int32_t kCombatLevel = 24;

void ShowHealth(int32_t value) {
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        if (sky::Text* text = hud->tankPowertext.Get()) text->SetText(std::to_string(value));
}

}  // namespace

void HealthHandler::OnFirstFrame() {
    GameManager* gm = GameManager::instance;
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) {
        sky::Object* panel = hud->tankHealthObject.Get();
        // The caption is taken from the panel's first child, so the order of the children matters
        // here.
        if (panel && !panel->Children().empty())
            if (auto* label = panel->Children()[0]->GetComponent<sky::Text>())
                label->SetText(gm && gm->currentLevelNumber == kCombatLevel ? "Helicopter Health"
                                                                            : "Tank Health");
    }
    ShowHealth(Health);
    // Overwrites any CurrentHealth the scene has set: Health alone decides the starting value.
    CurrentHealth = Health;
}

void HealthHandler::OnTriggerEnter(const sky::TriggerNotice& notice) {
    sky::Object* missile = notice.other;
    // The health test keeps a destroyed target from winning the level a second time.
    if (!missile || notice.otherTag != "Missile" || CurrentHealth <= 0) return;
    if (lastMissile_.Get() == missile) return;
    // Remembered before the component check, so a wrongly tagged object touching through several
    // colliders is warned about once, not per collider.
    lastMissile_ = missile;
    const auto* homing = missile->GetComponent<HomingMissile>();
    if (!homing) {
        sky::LogWarning("HealthHandler: \"" + missile->Name() + "\" is tagged Missile but is no missile");
        return;
    }

    sky::Transform& self = GetTransform();
    // With the default values of 100 health and 20 damage the readings are 80, 60, 40, 20 and 0,
    // so the fifth missile destroys the target.
    CurrentHealth -= homing->damage;
    ShowHealth(CurrentHealth);
    SpawnEffect(BlastParticles, self.Position(), self.Rotation(), kEffectLife);
    sky::LogNoise("Tank Health Decreasing");
    if (CurrentHealth > 0) return;

    ShowHealth(CurrentHealth);
    SpawnEffect(BlastParticles, self.Position(), self.Rotation(), kEffectLife);
    sky::LogInfo("Tank Destroyed");
    GetObject().SetActive(false);
    // Both the level and the manager are tested for null, so a scene without them still loses the
    // target but records no win.
    if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelSuccess();
    if (GameManager::instance) GameManager::instance->isGameOver = true;
    sky::LogInfo("Tank Destroyed and Level Complete");
}

}  // namespace skylift
