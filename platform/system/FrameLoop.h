#pragma once
// Who runs the frames. On desktop a plain loop; in a browser the page may never block, so the
// loop is handed to the browser, which calls one frame per animation frame (and paces them to
// the display).
//
//   sky::RunFrameLoop([s] { return s->Frame(); },    // false ends the loop
//                     [s] { return s->Finish(); });  // the run's exit code
//
// On desktop RunFrameLoop returns what `finish` returned. In a browser it returns 0 at once and
// the frames go on afterwards, so everything they use must outlive the caller (FrameLoopReturns
// tells which); `finish` runs after the last frame, then the page is told the run ended
// (Module.skyliftEnded(code)).

#include <functional>

namespace sky {

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish);

/// False in a browser: RunFrameLoop returns before the first frame there, and what the frames
/// use is never torn down (the page ends without it).
bool FrameLoopReturns();

}  // namespace sky
