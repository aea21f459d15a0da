#pragma once
// The mission tests' fixture: a fresh engine with physics on the small mission scene, the
// settings store on a temporary folder, and helpers to put a fixture level into the world and
// to move the helicopter about.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "core/Log.h"
#include "data/SceneFile.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "named_objects.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/Text.h"

namespace missiontest {

/// What the fixture levels' event bindings wrote ("MissionTestNotes").
extern std::vector<std::string> gNotes;

class MissionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_missions_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(sky::SettingsStore::Get().Open(dataDir));
        gNotes.clear();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        engine->LoadSceneNow("missions_game");
        Frames(1);
    }
    void TearDown() override {
        engine.reset();
        sky::SettingsStore::Get().Close();
        std::filesystem::remove_all(dataDir);
    }

    /// One physics step per frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    /// Puts a fixture level into the world as the current level, number 2.
    skylift::LevelHandler* StartLevel(const std::string& name) {
        sky::Object* root = engine->Attach(engine->LoadTemplate(name).Build(*engine));
        gm()._levelManager = &root->GetTransform();
        gm().currentLevelNumber = 2;
        return root->GetComponent<skylift::LevelHandler>();
    }
    /// An object by name, active or not.
    sky::Object* Obj(const std::string& name) const { return sky::test::AnyNamed(*engine, name); }
    /// An object of the current level by name (the helicopter has a "Water" of its own).
    sky::Object* InLevel(const std::string& name) const {
        sky::Object* found = nullptr;
        if (sky::Transform* root = gm()._levelManager.Get())
            root->GetObject().ForEachInTree([&](sky::Object& o) {
                if (!found && o.Name() == name) found = &o;
            });
        return found;
    }
    bool Shown(const std::string& name) const { return Obj(name) && Obj(name)->ActiveInHierarchy(); }
    skylift::GameManager& gm() const { return *skylift::GameManager::instance; }
    skylift::GamePlayUiManager& hud() const { return *skylift::GamePlayUiManager::instance; }
    sky::Object& Player() const { return *Obj("Helicopter"); }
    skylift::HelicopterController& Heli() const {
        return *Player().GetComponent<skylift::HelicopterController>();
    }
    sky::Rigidbody& Body() const { return *Player().GetComponent<sky::Rigidbody>(); }
    /// Teleports the helicopter at rest.
    void PlaceHeli(sky::Vec3 position) {
        Player().GetTransform().SetPosition(position);
        Body().SetVelocity(sky::Vec3(0));
    }
    std::string HudText(sky::Handle<sky::Text> skylift::GamePlayUiManager::*field) const {
        sky::Text* t = (hud().*field).Get();
        return t ? t->text : "<none>";
    }

    std::string dataDir;
    std::unique_ptr<sky::Engine> engine;
};

}  // namespace missiontest
