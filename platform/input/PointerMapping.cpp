#include "input/PointerMapping.h"

namespace sky {

Vec2 WindowDeltaToReference(Vec2 windowDelta, Vec2 windowSize) {
    // A window that reports no size (minimised) maps nothing rather than dividing by zero.
    if (windowSize.x <= 0 || windowSize.y <= 0) return Vec2(0);
    return windowDelta / windowSize * kInputReferenceSize;
}

Vec2 WindowToReference(Vec2 windowPixel, Vec2 windowSize) {
    return WindowDeltaToReference(windowPixel, windowSize);
}

}  // namespace sky
