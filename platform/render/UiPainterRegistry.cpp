/*
 * Holds the process-wide current UI painter as a non-owning pointer.
 */
#include "ui/UiPainter.h"

namespace sky {
namespace {
UiPainter* gPainter = nullptr;
}

UiPainter* CurrentUiPainter() { return gPainter; }
void SetCurrentUiPainter(UiPainter* painter) { gPainter = painter; }

}  // namespace sky
