#pragma once
// Shared by the main-menu and hangar tests: a headless engine with physics and UI over a
// fixture asset folder (or the shipped one), a settings store in a fresh folder, and
// short-cuts to open the menu, run frames, tap widgets and read what is on screen and on disk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Log.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "named_objects.h"
#include "physics/PhysicsWorld.h"
#include "render/RenderSettings.h"
#include "store/SettingsStore.h"
#include "ui/Navigation.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace skylift::test {

inline const std::string kShippedAssets = SKY_ASSET_DIR;

class MenuFixture : public ::testing::Test {
protected:
    explicit MenuFixture(std::string assets) : assets_(std::move(assets)) {}

    void SetUp() override {
        sky::SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_menu_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(store().Open(dataDir));
        StartEngine(assets_);
    }
    void TearDown() override {
        engine.reset();
        store().Close();
        std::filesystem::remove_all(dataDir);
    }

    void StartEngine(const std::string& assets) {
        engine.reset();
        sky::ResetSky();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{assets, 0.02f, 1.0f / 3.0f});
        engine->SetSceneList({"MainMenu", "Game"});
        sky::AddPhysics(*engine);
        ui = sky::AddUi(*engine);
    }

    static sky::SettingsStore& store() { return sky::SettingsStore::Get(); }

    /// What the last flush left on disk, which is what a game killed now would start from:
    /// a second store reads the folder without writing.
    std::optional<int> OnDisk(const std::string& key) const {
        sky::SettingsStore disk;
        disk.Open(dataDir);
        if (!disk.HasKey(key)) return std::nullopt;
        return disk.GetInt(key);
    }
    std::string StringOnDisk(const std::string& key) const {
        sky::SettingsStore disk;
        disk.Open(dataDir);
        return disk.GetString(key);
    }

    /// Loads the menu and runs its first frame.
    void Open() {
        engine->LoadSceneNow("MainMenu");
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    /// A tap on a widget: down in one frame, up (the click) in the next.
    void Tap(const std::string& name) {
        ASSERT_TRUE(ui->PressWidget(name)) << name;
        Frames(1);
        ASSERT_TRUE(ui->ReleaseWidget(name)) << name;
        Frames(1);
    }

    sky::Object* Obj(const std::string& name) const { return sky::test::AnyNamed(*engine, name); }
    bool Shown(const std::string& name) const { return sky::test::ShownNamed(*engine, name); }
    std::string TextOf(const std::string& name) const { return Obj(name)->GetComponent<sky::Text>()->text; }
    bool IsOn(const std::string& name) const { return Obj(name)->GetComponent<sky::Toggle>()->IsOn(); }
    MainMenuUiManager& menu() const { return *MainMenuUiManager::instance; }

    // Keyboard and controller navigation (after AddNavigation).
    /// A key tap: down in one frame, up in the next.
    void Key(sky::Key key) {
        engine->GetInput().QueueKey(key, true);
        Frames(1);
        engine->GetInput().QueueKey(key, false);
        Frames(1);
    }
    /// A screen that has just opened waits 0.7 s before it answers the keys.
    void Settle() { Frames(int(sky::NavigationGroup::kSettleSeconds / 0.02) + 1); }
    /// The highlighted control of the screen that has the keys ("" none).
    std::string Selected() const {
        sky::NavigationGroup* g = navigation ? navigation->Current() : nullptr;
        return g && g->Selected() ? g->Selected()->Name() : "";
    }
    /// The options screen's panel is up (other scenes' objects are named "Panel" too).
    bool OptionsOpen() const { return engine->Find("/OptionsScreen/Panel") != nullptr; }

    std::string dataDir;
    std::unique_ptr<sky::Engine> engine;
    sky::UiSystem* ui = nullptr;
    sky::NavigationSystem* navigation = nullptr;

private:
    std::string assets_;
};

}  // namespace skylift::test
