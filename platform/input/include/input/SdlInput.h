#pragma once
// SDL events to the engine's Input and to Gamepads: keys by scancode (layout independent; the
// phones' Back key arrives as Escape), the mouse as pointer 0, touches as pointers from 1,
// game controllers with hot-plug.

#include <SDL.h>

#include <map>

#include "input/Gamepads.h"
#include "loop/Input.h"

namespace sky {

/// Our key for an SDL scancode (Key::Unknown for keys the game does not use).
Key KeyFromScancode(SDL_Scancode code);

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Feeds one event; windowSize is the window's size in the units SDL reports mouse
    /// positions in. Returns true when the event was an input event.
    bool Handle(const SDL_Event& e, Input& input, Vec2 windowSize);
    /// Forgets pressed pointers (after Input::ReleaseAll on focus loss).
    void ReleaseAll();

private:
    int TouchPointer(SDL_FingerID finger, bool create);
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID instance);

    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace sky
