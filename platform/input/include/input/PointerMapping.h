#pragma once
// How window pixels map to the input's 1920x1080 reference layout: each axis is scaled on its
// own (a fraction of the window width or height times 1920 or 1080), origin top-left. The UI
// canvas converts back with the same rule.

#include "core/Math.h"

namespace sky {

inline constexpr Vec2 kInputReferenceSize{1920, 1080};

/// Window pixel (origin top-left) to reference-layout position.
Vec2 WindowToReference(Vec2 windowPixel, Vec2 windowSize);
/// A movement in window pixels to the same movement in reference units.
Vec2 WindowDeltaToReference(Vec2 windowDelta, Vec2 windowSize);

}  // namespace sky
