#pragma once
// The album: a fixed set of views of the game (places of the world, levels in play, the menus
// and the screens between levels) rendered one after the other in the open window and saved as
// DIR/NAME.png. Every view starts from a fresh scene with fresh progress, seed 1 and a fixed
// frame time, so the same build draws the same pictures on every run; the looks of the game are
// judged and compared by it.

#include <string>
#include <vector>

namespace sky {
class Engine;
}

namespace skylift {

/// The names of the views, in album order.
std::vector<std::string> AlbumViewNames();

/// Renders the named views (all when `names` is empty; names that are no view are left out)
/// into `dir` (made when missing) through the engine's window. Returns the exit code: 0 when
/// every picture was written, 1 when one could not be, 2 when the folder cannot be made.
int RunAlbum(sky::Engine& engine, const std::string& dir, const std::vector<std::string>& names);

}  // namespace skylift
