/*
 * Translates SDL events into queued keys and pointers for Input and into pad events for Gamepads.
 * Handle is the entry point: it keeps the state of the left mouse button, a table from SDL fingers
 * to pointer ids, and the open controllers by instance id. Controllers opened here are owned here
 * and closed on removal or in the destructor. The same object supplies the rumble handler, which
 * looks pads up in that controller table.
 */
#include "input/SdlInput.h"

#include <string>

#include "core/Log.h"
#include "input/PointerMapping.h"

namespace sky {

// Letters, the digits 1 to 9 and F1 to F12 are mapped by their distance from the first of the run,
// so Key must keep those runs unbroken and in order: SDL_SCANCODE_C is A + 2 and gives Key::A + 2.
Key KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Key(int(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return Key(int(Key::Num1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return Key(int(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        // SDL places 0 after 9, so it cannot join the run that starts at 1.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        default:
            return Key::Unknown;
    }
}

// A PadEvent numbers axes and buttons as SDL does.
static_assert(SDL_CONTROLLER_AXIS_LEFTX == int(GamepadAxis::LeftX));
// These checks sample points along the two enums; Handle passes SDL's numbers on unchanged and
// Feed casts them, so a reordered enum would move the wrong stick or button.
static_assert(SDL_CONTROLLER_AXIS_RIGHTY == int(GamepadAxis::RightY));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERLEFT == int(GamepadAxis::LeftTrigger));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == int(GamepadAxis::RightTrigger));
static_assert(SDL_CONTROLLER_BUTTON_A == int(GamepadButton::A));
static_assert(SDL_CONTROLLER_BUTTON_LEFTSHOULDER == int(GamepadButton::LeftShoulder));
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == int(GamepadButton::DpadRight));
static_assert(kPadAxisMax == SDL_JOYSTICK_AXIS_MAX);

SdlInput::SdlInput() {
    // The handler captures this, which is why the destructor must take it back. Strengths arrive
    // clamped to 0..1 and are scaled to 16 bits: 0.5 gives 32767. An id that is not open here
    // counts as not rumbled.
    Gamepads::Get().SetRumbleHandler([this](int id, float low, float high, int ms) {
        auto it = controllers_.find(SDL_JoystickID(id));
        return it != controllers_.end() && SDL_GameControllerRumble(it->second, Uint16(low * 0xffff),
                                                                    Uint16(high * 0xffff), Uint32(ms)) == 0;
    });
}

SdlInput::~SdlInput() {
    // Cleared before any controller is closed, so a disconnect listener that calls Rumble gets 0
    // instead of reaching a closed controller.
    Gamepads::Get().SetRumbleHandler(nullptr);
    for (auto& [id, c] : controllers_) {
        Gamepads::Get().Disconnect(int(id));
        SDL_GameControllerClose(c);
    }
}

// With the table empty, later motion or lift events of fingers still on the screen find no pointer
// and are dropped until they touch down again. A late mouse release is dropped too, as the button
// already counts as up.
void SdlInput::ReleaseAll() {
    mouseDown_ = false;
    fingers_.clear();
}

// Returns the pointer id of a finger, or -1 when it is unknown and create is false.
int SdlInput::TouchPointer(SDL_FingerID finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Lowest free id from 1, so a second finger is pointer 2 while the first stays down.
    int id = 1;
    // The scan starts over after each clash because the table is ordered by finger, not by pointer
    // id. With ids 1 and 3 taken, 1 clashes, 2 passes a full scan and is returned.
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [f, p] : fingers_)
            if (p == id) {
                taken = true;
                ++id;
                break;
            }
    }
    fingers_[finger] = id;
    return id;
}

void SdlInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // The device index is only good for opening; the instance id is the key that later events
    // carry.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts opens of one device, so this close gives back only the extra open and the
    // controller in the table stays usable.
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    controllers_[id] = c;
    const char* name = SDL_GameControllerName(c);
    Gamepads::Get().Connect(int(id), name ? name : "Game controller",
                            SDL_GameControllerHasRumble(c) == SDL_TRUE);
}

void SdlInput::CloseController(SDL_JoystickID instance) {
    auto it = controllers_.find(instance);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    // The entry goes before Disconnect runs its listeners, so a rumble asked for from one of them
    // cannot find the closed controller.
    controllers_.erase(it);
    Gamepads::Get().Disconnect(int(instance));
}

bool SdlInput::Handle(const SDL_Event& e, Input& input, Vec2 windowSize) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Key repeats are reported as handled but not queued, so a held key gives one press.
            if (e.key.repeat) return true;
            input.QueueKey(KeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as synthetic mouse events; they are handled as touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a press or release that does not change the state, such as the release that
            // follows ReleaseAll.
            if (down == mouseDown_) return true;
            mouseDown_ = down;
            // In a 1280x720 window the pixel (640, 360) becomes (960, 540).
            Vec2 p = WindowToReference(Vec2(float(e.button.x), float(e.button.y)), windowSize);
            input.QueuePointer({0, down ? PointerPhase::Down : PointerPhase::Up, p});
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            if (mouseDown_) {
                // A held pointer's move also counts as this frame's pointer motion.
                Vec2 p = WindowToReference(Vec2(float(e.motion.x), float(e.motion.y)), windowSize);
                input.QueuePointer({0, PointerPhase::Move, p});
            } else {
                // With the button up there is no pointer to move, so only the relative motion is
                // passed on.
                input.QueuePointerMotion(
                    WindowDeltaToReference(Vec2(float(e.motion.xrel), float(e.motion.yrel)), windowSize));
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            Vec2 p = Vec2(e.tfinger.x, e.tfinger.y) * kInputReferenceSize;
            // Only a touch-down may create a pointer; a motion or lift of an unknown finger gets
            // -1 and is ignored.
            int id = TouchPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                          : PointerPhase::Move;
            input.QueuePointer({id, phase, p});
            // The id becomes free only after its Up has been queued, so the next finger can take
            // it.
            if (phase == PointerPhase::Up) fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL puts a device index in which; for a removed one it is the
            // instance id that CloseController expects.
            OpenController(e.cdevice.which);
            return true;
        case SDL_JOYDEVICEADDED:
            // Every pad arrives as a joystick; those SDL can map arrive as controllers too.
            if (!SDL_IsGameController(e.jdevice.which)) {
                const char* name = SDL_JoystickNameForIndex(e.jdevice.which);
                // A GUID is written as 32 hex digits, plus the terminating zero.
                char guid[33] = "";
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(e.jdevice.which), guid, sizeof guid);
                LogWarning(
                    std::string("the game controller \"") + (name ? name : "unnamed") + "\" (" + guid +
                    ") has no mapping and is ignored; a line for it in gamecontrollerdb.txt beside the "
                    "settings, or in SDL_GAMECONTROLLERCONFIG, makes it work");
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            Gamepads::Get().Feed(
                {PadEvent::Kind::Axis, int(e.caxis.which), int(e.caxis.axis), int(e.caxis.value)});
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Gamepads::Get().Feed(
                {e.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp,
                 int(e.cbutton.which), int(e.cbutton.button), 0});
            return true;
        default:
            return false;
    }
}

}  // namespace sky
