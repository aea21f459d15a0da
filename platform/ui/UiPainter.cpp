// The slot of the painter that draws the UI: the renderer fills it when it has a window;
// headless runs leave it empty (or a test fills it).

#include "ui/UiPainter.h"

namespace sky {
namespace {
UiPainter* gPainter = nullptr;
}

UiPainter* CurrentUiPainter() { return gPainter; }
void SetCurrentUiPainter(UiPainter* painter) { gPainter = painter; }

}  // namespace sky
