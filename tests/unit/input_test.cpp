// The device the player used last, as each frame's input reveals it.

#include <gtest/gtest.h>

#include "core/Log.h"
#include "input/Gamepads.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"

using namespace sky;

namespace {

// Each test gets its own Engine with device tracking added and one connected pad. The last device
// and the Gamepads object live outside the fixture, so both SetUp and TearDown reset the device
// and TearDown also clears the pads; otherwise one test's final device would be the next one's
// start.
class LastDevice : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        ResetLastInputDevice();
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        AddInputDeviceTracking(*engine);
        // Every pad call in the tests uses this id, 3.
        Gamepads::Get().Connect(3, "Pad");
    }
    void TearDown() override {
        engine.reset();
        Gamepads::Get().Clear();
        ResetLastInputDevice();
    }
    // As the window's event pump does: the pads' previous state is kept before new events.
    void Frame() {
        // The frame has to run first: it must see a step's pad changes while the kept previous
        // state is still the old one.
        engine->RunFrame(1.0 / 60);
        Gamepads::Get().BeginFrame();
    }
    Input& input() { return engine->GetInput(); }

    std::unique_ptr<Engine> engine;
};

TEST_F(LastDevice, FollowsWhatThePlayerTouchesLast) {
    EXPECT_EQ(LastInputDevice(), InputDevice::KeyboardMouse) << "the desktop build starts on the keyboard";
    struct Step {
        const char* what;
        std::function<void(Input&, Gamepads&)> act;
        InputDevice expected;
    };
    // The steps build on each other, as all of them run on one engine: the W pressed in the third
    // step is still down in the fourth, which adds no input at all. The expected device is
    // therefore the one left after the whole sequence so far, and moving a step can change the
    // results of later ones.
    const Step steps[] = {
        {"a finger goes down",
         [](Input& in, Gamepads&) {
             in.QueuePointer({1, PointerPhase::Down, {500, 500}});
         },
         InputDevice::Touch},
        {"the finger lifts: still touch",
         [](Input& in, Gamepads&) {
             in.QueuePointer({1, PointerPhase::Up, {500, 500}});
         },
         InputDevice::Touch},
        {"a key", [](Input& in, Gamepads&) { in.QueueKey(Key::W, true); }, InputDevice::KeyboardMouse},
        {"a held key is no news", [](Input&, Gamepads&) {}, InputDevice::KeyboardMouse},
        {"a stick barely off rest is drift",
         [](Input&, Gamepads& p) { p.SetAxis(3, GamepadAxis::LeftX, 0.2f); }, InputDevice::KeyboardMouse},
        {"a stick pushed", [](Input&, Gamepads& p) { p.SetAxis(3, GamepadAxis::LeftX, -0.9f); },
         InputDevice::Controller},
        {"the mouse moves",
         [](Input& in, Gamepads& p) {
             // The stick returns to rest in the same frame, so that the mouse is the one device
             // being used; a controller in use would win the frame.
             p.SetAxis(3, GamepadAxis::LeftX, 0);
             in.QueuePointerMotion({12, 0});
         },
         InputDevice::KeyboardMouse},
        {"a button", [](Input&, Gamepads& p) { p.SetButton(3, GamepadButton::A, true); },
         InputDevice::Controller},
        {"a tool's press is nobody's finger",
         [](Input& in, Gamepads& p) {
             p.SetButton(3, GamepadButton::A, false);
             // Pointer ids tell the sources apart: 1 counts as a finger, 0 as the mouse button,
             // and 1000 as neither, so the device stays Controller from the step before.
             in.QueuePointer({1000, PointerPhase::Down, {10, 10}});
         },
         InputDevice::Controller},
        {"the mouse button",
         [](Input& in, Gamepads&) {
             in.QueuePointer({0, PointerPhase::Down, {10, 10}});
         },
         InputDevice::KeyboardMouse},
    };
    for (const Step& s : steps) {
        s.act(input(), Gamepads::Get());
        Frame();
        EXPECT_EQ(LastInputDevice(), s.expected) << s.what;
    }
}

TEST_F(LastDevice, ControllerWinsWhenSeveralAreUsedInOneFrame) {
    input().QueueKey(Key::Up, true);
    input().QueuePointer({2, PointerPhase::Down, {10, 10}});
    Gamepads::Get().SetAxis(3, GamepadAxis::RightTrigger, 1);
    Frame();
    EXPECT_EQ(LastInputDevice(), InputDevice::Controller);
    EXPECT_STREQ(InputDeviceName(LastInputDevice()), "controller");
}

}  // namespace
