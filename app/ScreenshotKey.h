#pragma once
// F12 saves the frame as a PNG in the pictures folder, with a time-stamped name, and a short
// notice on screen says where (or why not). The picture is the frame as the player saw it,
// HUD included, without the notice. Encoding and writing run off the main thread.

#include <memory>

#include "loop/Engine.h"

namespace skylift {

/// The loop system; add it after every system that draws and before the one that shows the frame.
std::unique_ptr<sky::EngineSystem> CreateScreenshotKey();

}  // namespace skylift
