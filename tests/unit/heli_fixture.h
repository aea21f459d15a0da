#pragma once
// Shared by the helicopter tests: the headless engine with physics, UI and silent audio, the
// fixture scene "heli_flight" (HUD, joystick, camera rig, ground and the test helicopter rig),
// and short-cuts to its parts.

#include <gtest/gtest.h>

#include <string>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/GameManager.h"
#include "helicopter/AudioManager.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "hud/GamePlayUiManager.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace skylift::test {

inline constexpr float kStep = 0.02f;
/// A fixture frame (one step long) against the 1/60 s that per-frame amounts are tuned for.
inline constexpr float kFrameScale = kStep * 60;

class HeliFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        auto& store = sky::SettingsStore::Get();
        for (const char* key : {"SelectedHelicopter", "Sounds"}) store.DeleteKey(key);
        sky::Gamepads::Get().Clear();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, kStep, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        ui = sky::AddUi(*engine);
        sky::AddAudio(*engine, true);
    }
    void TearDown() override {
        engine.reset();
        sky::Gamepads::Get().Clear();
    }

    /// Loads the fixture scene (after any settings the test wants at creation).
    void Load(const std::string& scene = "heli_flight") { engine->LoadSceneNow(scene); }
    /// One frame of one physics step.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine->RunFrame(kStep);
    }
    void Seconds(float s) { Frame(int(s / kStep + 0.5f)); }

    sky::Object* Find(const std::string& name) const { return engine->Find(name); }
    HelicopterController* Heli() const { return Find("Helicopter")->GetComponent<HelicopterController>(); }
    sky::Rigidbody* Body() const { return Find("Helicopter")->GetComponent<sky::Rigidbody>(); }
    sky::Transform& Root() const { return Find("Helicopter")->GetTransform(); }
    MobileInputController* Stick() const { return Find("Joystick")->GetComponent<MobileInputController>(); }
    std::string HudText(const char* name) const { return Find(name)->GetComponent<sky::Text>()->text; }

    /// Holds the stick at a normalised position (what a drag leaves behind).
    void HoldStick(float h, float v) { Stick()->PointPosition = sky::Vec2(h, v); }

    /// First frame, then an airborne engine start at a height, at rest, with the rotors spun up
    /// so that no spin-up ticks run during the test.
    void StartAirborne(float height) {
        Frame();
        HelicopterController* h = Heli();
        h->fansRotationSpeed = 80;
        h->IdleStart();
        Root().SetPosition(sky::Vec3(0, height, 0));
        Body()->SetVelocity(sky::Vec3(0));
        Frame();
    }

    std::unique_ptr<sky::Engine> engine;
    sky::UiSystem* ui = nullptr;
};

}  // namespace skylift::test
