#pragma once
// Where the game keeps what it writes about its own runs (the run logs, crash reports), apart
// from the player's progress and settings: the XDG state folder.

#include <string>

namespace sky {

/// $XDG_STATE_HOME/skylift when XDG_STATE_HOME is an absolute path, else
/// $HOME/.local/state/skylift; "" when there is no home either.
std::string StateFolder();

}  // namespace sky
