#pragma once
// Where the player's pictures go (screenshots), by the XDG user-directory conventions.

#include <ctime>
#include <string>

namespace sky {

/// $XDG_PICTURES_DIR when it is an absolute path; else the XDG_PICTURES_DIR line of
/// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs) when it names a folder
/// other than the home folder itself; else $HOME/Pictures. "" when there is no home either.
std::string PicturesFolder();

/// A path in `folder` for a screenshot taken at `when` (local time):
/// skylift-YYYY-MM-DD_HH-MM-SS.png, or with -2, -3 ... before ".png" while that name is taken.
std::string ScreenshotPath(const std::string& folder, std::time_t when);

/// `path` with the home folder written as "~" (for messages on screen).
std::string ShortenHome(const std::string& path);

}  // namespace sky
