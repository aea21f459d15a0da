#pragma once
// Short notices at the bottom of the screen, over everything else: one at a time, each for a
// few seconds, in the order they came. Each is written to the log as it is shown.

#include <memory>
#include <string>

#include "loop/Engine.h"

namespace skylift {

/// The loop system that draws the notices; add it after every system that draws (and after the
/// screenshot key, so that pictures leave the notices out), before the one that shows the frame.
std::unique_ptr<sky::EngineSystem> CreateScreenNotices();

/// Shows `text` for `seconds` once the notices before it are gone (nothing without the system).
void ShowNotice(std::string text, double seconds = 6);

/// From now on, the first time the settings store cannot save the player's progress a notice
/// says so, once per run: "Progress cannot be saved: REASON".
void WatchSaving();

}  // namespace skylift
