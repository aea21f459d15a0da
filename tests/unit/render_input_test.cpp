// Input devices: game-controller state with hot-plug, and SDL events turned into Input.

#include <gtest/gtest.h>

#include "core/Log.h"
#include "input/Gamepads.h"
#include "input/PointerMapping.h"
#include "loop/Input.h"

#ifdef SKYLIFT_HAS_WINDOW
#include "input/SdlInput.h"
#endif

using namespace sky;

namespace {

class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogToStderr(false); }
    // The pads live in one shared object, so those left by one test would show up in the next.
    void TearDown() override { Gamepads::Get().Clear(); }
};

TEST_F(GamepadsTest, HotPlugIsAnnouncedAndStateIsPerPad) {
    Gamepads& pads = Gamepads::Get();
    std::vector<std::pair<int, bool>> seen;
    int token = pads.Subscribe([&](int id, bool connected) { seen.emplace_back(id, connected); });
    pads.Connect(7, "Pad A");
    pads.Connect(9, "Pad B");
    // Neither the pad count nor the list of announcements may grow, as the expected list at the
    // end shows.
    pads.Connect(7, "Pad A");  // the same pad again is not a second pad
    ASSERT_EQ(pads.Pads().size(), 2u);
    EXPECT_EQ(pads.First()->id, 7);

    pads.SetAxis(9, GamepadAxis::LeftX, -0.5f);
    pads.SetAxis(9, GamepadAxis::RightTrigger, -3);  // out of range: clamped, triggers never go negative
    pads.SetAxis(42, GamepadAxis::LeftX, 1);         // no such pad: ignored
    EXPECT_FLOAT_EQ(pads.Find(9)->Axis(GamepadAxis::LeftX), -0.5f);
    EXPECT_FLOAT_EQ(pads.Find(9)->Axis(GamepadAxis::RightTrigger), 0);
    EXPECT_FLOAT_EQ(pads.Find(7)->Axis(GamepadAxis::LeftX), 0);

    // A press counts as new until the next BeginFrame, so the button is set after this call and is
    // seen at once.
    pads.BeginFrame();
    pads.SetButton(7, GamepadButton::A, true);
    EXPECT_TRUE(pads.Find(7)->Pressed(GamepadButton::A));
    pads.BeginFrame();
    EXPECT_TRUE(pads.Find(7)->Held(GamepadButton::A));
    EXPECT_FALSE(pads.Find(7)->Pressed(GamepadButton::A)) << "pressed only in the frame it went down";

    pads.Disconnect(7);
    EXPECT_EQ(pads.Find(7), nullptr);
    // Done before pad 9 goes, so the expected list has no {9, false}. It also ends the use of the
    // local list, which the callback holds by reference.
    pads.Unsubscribe(token);
    pads.Disconnect(9);
    std::vector<std::pair<int, bool>> expected{{7, true}, {9, true}, {7, false}};
    EXPECT_EQ(seen, expected);
}

TEST(PointerMapping, WindowPixelsScaleToTheReferenceLayoutPerAxis) {
    // 640 of 1280 is half of 1920, so 960; 360 of 720 is half of 1080, so 540.
    EXPECT_EQ(WindowToReference({640, 360}, {1280, 720}), Vec2(960, 540));
    EXPECT_EQ(WindowToReference({0, 0}, {1280, 720}), Vec2(0, 0));
    EXPECT_EQ(WindowToReference({800, 600}, {800, 600}), Vec2(1920, 1080))
        << "4:3 stretches to the full layout";
    // A movement is scaled like a position: 1920 / 960 = 2, so 10 becomes 20.
    EXPECT_EQ(WindowDeltaToReference({10, 10}, {960, 540}), Vec2(20, 20));
    // A size of zero cannot be divided by, so the result is fixed at zero.
    EXPECT_EQ(WindowToReference({5, 5}, {0, 0}), Vec2(0)) << "a minimised window maps nothing";
}

#ifdef SKYLIFT_HAS_WINDOW

SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// Motion events carry a fixed relative step of 8 and -4 whatever their position is, which lets the
// tests tell whether an axis came from the relative step or from the change in position.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = 8;
        e.motion.yrel = -4;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, not in pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(SdlInput, KeysByScancodeWithBackAsEscape) {
    const std::pair<SDL_Scancode, Key> cases[] = {{SDL_SCANCODE_W, Key::W},
                                                  {SDL_SCANCODE_0, Key::Num0},
                                                  {SDL_SCANCODE_9, Key::Num9},
                                                  {SDL_SCANCODE_F11, Key::F11},
                                                  {SDL_SCANCODE_AC_BACK, Key::Escape},
                                                  {SDL_SCANCODE_KP_ENTER, Key::Enter},
                                                  {SDL_SCANCODE_RSHIFT, Key::RightShift},
                                                  {SDL_SCANCODE_CAPSLOCK, Key::Unknown}};
    // Several scancodes may lead to one key, and one without a counterpart gives Unknown.
    for (auto [code, key] : cases) EXPECT_EQ(KeyFromScancode(code), key) << SDL_GetScancodeName(code);

    SdlInput sdl;
    Input input;
    const Vec2 window(1280, 720);
    sdl.Handle(KeyEvent(SDL_SCANCODE_SPACE, true), input, window);
    sdl.Handle(KeyEvent(SDL_SCANCODE_SPACE, true, true), input, window);  // auto-repeat is not a new press
    // Events handled before BeginFrame belong to the frame it opens; the gamepads above work the
    // other way round, with a change visible at once.
    input.BeginFrame();
    EXPECT_TRUE(input.KeyPressed(Key::Space));
    input.BeginFrame();
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    EXPECT_FALSE(input.KeyPressed(Key::Space));
    sdl.Handle(KeyEvent(SDL_SCANCODE_SPACE, false), input, window);
    input.BeginFrame();
    EXPECT_TRUE(input.KeyReleased(Key::Space));
}

TEST(SdlInput, MouseIsPointerZeroAndMovesTheAxes) {
    SdlInput sdl;
    Input input;
    const Vec2 window(960, 540);  // half the reference size: reference = 2 x window
    sdl.Handle(Mouse(SDL_MOUSEMOTION, 100, 100), input, window);  // hover: axes only
    input.BeginFrame();
    EXPECT_TRUE(input.PointerEvents().empty());
    // The relative step of 8 times the scale of 2 gives 16. In y, -4 becomes -8 and the sign is
    // turned, because window y grows downwards.
    EXPECT_FLOAT_EQ(input.Axis("Mouse X"), 16 * Input::kPointerAxisScale);
    EXPECT_FLOAT_EQ(input.Axis("Mouse Y"), 8 * Input::kPointerAxisScale) << "moving up is positive";

    sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50), input, window);
    sdl.Handle(Mouse(SDL_MOUSEMOTION, 110, 50), input, window);
    input.BeginFrame();
    ASSERT_EQ(input.PointerEvents().size(), 2u);
    EXPECT_EQ(input.PointerEvents()[0].pointerId, 0);
    EXPECT_EQ(input.PointerEvents()[0].phase, PointerPhase::Down);
    EXPECT_EQ(input.PointerEvents()[0].position, Vec2(200, 100));
    EXPECT_EQ(input.PointerEvents()[1].position, Vec2(220, 100));
    // The pointer moved from 100 to 110, which is 20 in the reference layout. The event's own step
    // of 8 would add another 16 if both were counted.
    EXPECT_FLOAT_EQ(input.Axis("Mouse X"), 20 * Input::kPointerAxisScale) << "a drag counts once";

    // A touch also arrives as a synthetic mouse event, which is left to the touch handling.
    sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 50, SDL_TOUCH_MOUSEID), input, window);
    sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 50), input, window);
    input.BeginFrame();
    // Two button-up events went in and one comes out: the one marked as coming from touch is left
    // out.
    ASSERT_EQ(input.PointerEvents().size(), 1u);
    EXPECT_EQ(input.PointerEvents()[0].phase, PointerPhase::Up);
    EXPECT_FALSE(input.PointerDown(0));
}

TEST(SdlInput, TouchesArePointersFromOneReusingFreedIds) {
    SdlInput sdl;
    Input input;
    const Vec2 window(1280, 720);
    // Finger 501 takes pointer 1 and 502 takes 2, since 0 is the mouse. When 501 lifts, 1 is free,
    // and 503 gets it.
    sdl.Handle(Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f), input, window);
    sdl.Handle(Finger(SDL_FINGERDOWN, 502, 0.75f, 0.5f), input, window);
    sdl.Handle(Finger(SDL_FINGERUP, 501, 0.25f, 0.5f), input, window);
    sdl.Handle(Finger(SDL_FINGERDOWN, 503, 0.5f, 0.1f), input, window);
    sdl.Handle(Finger(SDL_FINGERMOTION, 999, 0.5f, 0.1f), input, window);  // never went down: dropped
    input.BeginFrame();
    const auto& ev = input.PointerEvents();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].pointerId, 1);
    // 0.25 x 1920 = 480 and 0.5 x 1080 = 540; the window's size does not enter into it.
    EXPECT_EQ(ev[0].position, Vec2(480, 540));
    EXPECT_EQ(ev[1].pointerId, 2);
    EXPECT_EQ(ev[2].pointerId, 1);
    EXPECT_EQ(ev[2].phase, PointerPhase::Up);
    EXPECT_EQ(ev[3].pointerId, 1) << "the freed id is used again";
    // Pointer 1 is down again because 503 now holds it, although its first finger has lifted.
    EXPECT_TRUE(input.PointerDown(1));
    EXPECT_TRUE(input.PointerDown(2));
}

TEST(SdlInput, ControllerEventsReachThePad) {
    SetLogToStderr(false);
    SdlInput sdl;
    Input input;
    Gamepads::Get().Connect(3, "Test pad");
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 3;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The lowest 16-bit value. The range ends at 32767 on the other side, so dividing by that
    // alone would give slightly less than -1; the result has to be exactly -1.
    axis.caxis.value = -32768;
    sdl.Handle(axis, input, {100, 100});
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.which = 3;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    sdl.Handle(button, input, {100, 100});
    const GamepadState* pad = Gamepads::Get().Find(3);
    ASSERT_TRUE(pad);
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::LeftY), -1);
    EXPECT_TRUE(pad->Held(GamepadButton::DpadLeft));
    // This test has no fixture to clear the shared pads, so it does so itself.
    Gamepads::Get().Clear();
}

#endif

}  // namespace
