// Builds without a renderer still link the UI: the painter slot exists, and stays empty
// unless a test fills it. Weak, so a renderer's own definitions win where both are linked.

#include "ui/UiPainter.h"

namespace sky {
namespace {
UiPainter* gPainter = nullptr;
}

__attribute__((weak)) UiPainter* CurrentUiPainter() { return gPainter; }
__attribute__((weak)) void SetCurrentUiPainter(UiPainter* painter) { gPainter = painter; }

}  // namespace sky
