#include "autopilot/AttractMode.h"

#include <cmath>
#include <fstream>

#include "autopilot/Autopilot.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "hud/GamePlayUiManager.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "reflect/Reflect.h"
#include "ui/Canvas.h"

namespace skylift {

SKY_REGISTER(AttractMode) {
    r.Field("idleSeconds", &AttractMode::idleSeconds);
    r.Field("levels", &AttractMode::levels);
    r.Field("levelSeconds", &AttractMode::levelSeconds);
    r.Field("music", &AttractMode::music);
    r.Method("Begin", &AttractMode::Begin);
    r.Method("End", &AttractMode::End);
}

namespace {

// Real seconds an end screen stays behind the panels before the next level.
constexpr double kBetweenLevels = 3;
constexpr float kStickMoved = 0.35f;

bool LevelExists(int32_t level) {
    auto& engine = sky::Engine::Get();
    return std::ifstream(engine.AssetPath("levels", "level_" + std::to_string(level), ".json")).good();
}

}  // namespace

bool AttractMode::AnyInput() const {
    const sky::Input& input = sky::GetInput();
    if (!input.PointerEvents().empty() || input.Axis("Mouse X") != 0 || input.Axis("Mouse Y") != 0)
        return true;
    for (size_t k = 1; k < size_t(sky::Key::Count); ++k)
        if (input.KeyHeld(sky::Key(k)) || input.KeyPressed(sky::Key(k))) return true;
    for (const sky::GamepadState& pad : sky::Gamepads::Get().Pads()) {
        for (bool held : pad.buttons)
            if (held) return true;
        for (float axis : pad.axes)
            if (std::abs(axis) > kStickMoved) return true;
    }
    return false;
}

bool AttractMode::MenuIdle() const {
    // Only the main view waits: not the hangar store, not a menu without its panels, not
    // under an advertisement (which pauses the game).
    const MainMenuUiManager* menu = MainMenuUiManager::instance;
    return menu && IsShown(menu->generalCanvas) && !IsShown(menu->storeObject) && sky::TimeScale() > 0;
}

void AttractMode::OnFrame() {
    auto& engine = sky::Engine::Get();
    if (!playing_) {
        if (AnyInput() || !MenuIdle()) {
            idle_ = 0;
            return;
        }
        idle_ += engine.UnscaledDeltaTime();
        if (idle_ >= idleSeconds) Begin();
        return;
    }
    if (AnyInput()) {
        End();
        return;
    }
    GameManager* gm = GameManager::instance;
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!gm || !hud) return;
    if (gm != scene_.Get()) {
        // A new game scene behind the panels: its HUD stays out of sight.
        scene_ = gm;
        levelStart_ = engine.Time();
        endedAt_ = -1;
        if (auto* canvas = hud->GetObject().GetComponent<sky::Canvas>()) canvas->SetEnabled(false);
    }
    const bool over =
        hud->isFinish || IsShown(hud->finishScreen) || engine.Time() - levelStart_ > levelSeconds;
    if (over && endedAt_ < 0) endedAt_ = engine.UnscaledTime();
    if (endedAt_ >= 0 && engine.UnscaledTime() - endedAt_ >= kBetweenLevels) ShowNextLevel();
}

void AttractMode::Begin() {
    if (playing_) return;
    const MainMenuUiManager* menu = MainMenuUiManager::instance;
    sky::Object* panels = menu ? menu->generalCanvas.Get() : nullptr;
    if (!panels) {
        sky::LogWarning("AttractMode: no menu panels to play behind");
        idle_ = 0;
        return;
    }
    auto& engine = sky::Engine::Get();
    Store().HoldChanges();
    coins_ = GameData::instance ? GameData::instance->totalCoins : 0;
    playing_ = true;
    panels_ = panels;
    // The panels, the music and this object stay while the game scene comes and goes behind them.
    engine.KeepAcrossLoads(panels);
    engine.KeepAcrossLoads(&GetObject());
    music_ = music;
    if (sky::Object* tune = music_.Get()) engine.KeepAcrossLoads(tune);
    if (!GetObject().GetComponent<Autopilot>()) GetObject().AddComponent<Autopilot>();
    sky::LogInfo("attract mode: the game plays behind the menu");
    ShowNextLevel();
}

void AttractMode::ShowNextLevel() {
    int32_t level = -1;
    for (size_t tried = 0; tried < levels.size() && level < 0; ++tried) {
        const int32_t candidate = levels[next_ % levels.size()];
        next_ = (next_ + 1) % levels.size();
        if (candidate >= 1 && LevelExists(candidate)) level = candidate;
    }
    if (level < 0) {
        sky::LogWarning("AttractMode: none of its levels exists");
        End();
        return;
    }
    // As a player resuming the level would open it (the values are held, not saved).
    Store().SetInt("TutorialOver", 1);
    Store().SetInt("lastPlayedLevel", level);
    sky::SetTimeScale(1);
    endedAt_ = -1;
    sky::Engine::Get().LoadScene("Game");
}

void AttractMode::End() {
    if (!playing_) return;
    playing_ = false;
    auto& engine = sky::Engine::Get();
    // The menu opens afresh with its own panels; the held settings go back as they were.
    if (sky::Object* panels = panels_.Get()) engine.Destroy(panels);
    if (sky::Object* tune = music_.Get()) engine.Destroy(tune);
    engine.Destroy(&GetObject());
    Store().DropHeldChanges();
    if (GameData::instance) GameData::instance->totalCoins = coins_;
    sky::SetTimeScale(1);
    sky::LogInfo("attract mode: back to the menu");
    engine.LoadScene("MainMenu");
}

void AttractMode::OnRemove() {
    // Ended some other way (the app closing): nothing it played is kept.
    if (playing_) Store().DropHeldChanges();
    if (playing_ && GameData::instance) GameData::instance->totalCoins = coins_;
    playing_ = false;
}

}  // namespace skylift
