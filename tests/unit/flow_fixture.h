#pragma once
// The flow and HUD tests' fixture: a fresh engine with physics on the small game scene, and the
// process-wide settings store opened on a temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "flow/LevelManager.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "named_objects.h"
#include "physics/PhysicsWorld.h"
#include "render/RenderSettings.h"
#include "store/SettingsStore.h"

namespace flowtest {

/// Calls received by the fixture levels' stand-in waypoint guide ("FlowTestGuide").
extern std::vector<std::string> gGuideCalls;

inline bool Near(sky::Vec3 a, sky::Vec3 b, float eps = 1e-3f) { return glm::length(a - b) < eps; }

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(store().Open(dataDir));
        sky::Random::Global().Seed(12345);
        sky::ResetSky();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
    }
    void TearDown() override {
        engine.reset();
        store().Close();
        std::filesystem::remove_all(dataDir);
    }

    static sky::SettingsStore& store() { return sky::SettingsStore::Get(); }

    /// A fresh engine on the shipped content (assets/) in place of the fixture scenes.
    void UseShippedContent() {
        engine.reset();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
    }

    /// Loads the fixture game scene and runs its first frame.
    void Load(const std::string& scene = "flow_game") {
        engine->LoadSceneNow(scene);
        Frames(1);
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) engine->RunFrame(dt);
    }
    /// An object by name, active or not.
    sky::Object* Obj(const std::string& name) const { return sky::test::AnyNamed(*engine, name); }
    bool Shown(const std::string& name) const { return sky::test::ShownNamed(*engine, name); }
    skylift::GameManager& gm() const { return *skylift::GameManager::instance; }
    skylift::GamePlayUiManager& hud() const { return *skylift::GamePlayUiManager::instance; }
    skylift::LevelManager& lm() const { return *Obj("GameRoot")->GetComponent<skylift::LevelManager>(); }
    sky::Transform& heli() const { return Obj("Helicopter")->GetTransform(); }
    skylift::LevelHandler* level() const { return skylift::GameManager::CurrentLevel(); }

    std::string dataDir;
    std::unique_ptr<sky::Engine> engine;
};

}  // namespace flowtest
