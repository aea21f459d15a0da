// The window's event pump: focus notices, held input released on focus loss, the fullscreen
// key, quitting, input reaching the engine.

#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "core/Log.h"
#include "input/Gamepads.h"
#include "render/Window.h"

namespace sky::test {
namespace {

class WindowEvents : public RenderFixture {
protected:
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushWindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        Push(e);
    }
    void PushKey(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        Push(e);
    }
};

TEST_F(WindowEvents, FocusLossIsAnnouncedAndReleasesHeldInput) {
    std::vector<bool> notices;
    int token = SubscribeWindowFocus([&](bool focused) { notices.push_back(focused); });
    PushKey(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_TRUE(engine->GetInput().KeyHeld(Key::W));

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(WindowHasFocus());
    EXPECT_FALSE(engine->GetInput().KeyHeld(Key::W)) << "a key held while the focus went would stick";
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // a repeated notice is not a new change
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_TRUE(WindowHasFocus());
    UnsubscribeWindowFocus(token);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_EQ(notices, (std::vector<bool>{false, true}));
}

TEST_F(WindowEvents, F11TogglesFullscreenAndClosingRequestsQuit) {
    bool before = IsFullscreen();
    PushKey(SDL_SCANCODE_F11, true);
    PushKey(SDL_SCANCODE_F11, false);
    engine->RunFrame(1.0 / 60);  // the frame changes size with the window
    EXPECT_NE(IsFullscreen(), before);
    EXPECT_TRUE(engine->GetInput().KeyReleased(Key::F11)) << "the key still reaches the game";
    SetFullscreen(before);

    EXPECT_FALSE(WindowQuitRequested());
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    engine->RunFrame(1.0 / 60);  // the frame changes size with the window
    EXPECT_TRUE(WindowQuitRequested());
}

TEST_F(WindowEvents, MouseClicksArriveAsPointerZeroInTheReferenceLayout) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = kWidth / 2;
    down.button.y = kHeight / 4;
    Push(down);
    Frame();
    EXPECT_TRUE(engine->GetInput().PointerDown(0));
    // A display's own pointer may move the mouse too (under Xvfb), so look at the press itself.
    const PointerEvent* press = nullptr;
    for (const PointerEvent& e : engine->GetInput().PointerEvents())
        if (e.phase == PointerPhase::Down && !press) press = &e;
    ASSERT_TRUE(press);
    EXPECT_EQ(press->pointerId, 0);
    EXPECT_EQ(press->position, Vec2(960, 270));
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST_F(WindowEvents, GameControllersHotPlugThroughTheEventPump) {
    std::vector<std::pair<int, bool>> plugs;
    int token = Gamepads::Get().Subscribe([&](int id, bool connected) { plugs.emplace_back(id, connected); });
    // SDL's virtual joystick stands in for a real pad. The offscreen window never has the
    // focus, and SDL drops pad input of an unfocused app unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame();
    ASSERT_EQ(Gamepads::Get().Pads().size(), 1u);
    int id = Gamepads::Get().First()->id;
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickID(id));
    ASSERT_TRUE(stick);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    Frame();
    const GamepadState* pad = Gamepads::Get().Find(id);
    ASSERT_TRUE(pad);
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::LeftX), 1);
    EXPECT_TRUE(pad->Held(GamepadButton::A));

    SDL_JoystickDetachVirtual(device);
    Frame();
    EXPECT_TRUE(Gamepads::Get().Pads().empty());
    Gamepads::Get().Unsubscribe(token);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    EXPECT_EQ(plugs, (std::vector<std::pair<int, bool>>{{id, true}, {id, false}}));
}

// A pad SDL has no mapping for cannot be used: the log names it (and where a mapping goes)
// instead of ignoring it silently; a mapped pad says nothing of the kind.
TEST_F(WindowEvents, PadWithoutAMappingIsNamedInTheLog) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    LogCapture log;
    int mapped = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(mapped, 0) << SDL_GetError();
    Frame();
    EXPECT_FALSE(log.HasContaining(LogLevel::Warning, "has no mapping"));
    // A flight stick with three axes and five buttons: no game controller SDL knows.
    int unmapped = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 5, 0);
    ASSERT_GE(unmapped, 0) << SDL_GetError();
    Frame();
    if (SDL_IsGameController(unmapped)) GTEST_SKIP() << "this SDL maps virtual flight sticks";
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning,
                                  "has no mapping and is ignored; a line for it in "
                                  "gamecontrollerdb.txt"));
    EXPECT_EQ(Gamepads::Get().Pads().size(), 1u);
    SDL_JoystickDetachVirtual(unmapped);
    SDL_JoystickDetachVirtual(mapped);
    Frame();
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

}  // namespace
}  // namespace sky::test
