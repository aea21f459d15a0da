#pragma once
// What the renderer did in a frame: counts for tests and benchmarks.

#include <cstdint>

namespace sky {

/// Counts of the last frame, for tests and benchmarks.
struct RenderStats {
    int drawCalls = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;
    int shadowCasters = 0;              ///< drawn into the shadow map
    int shadowMapSize = 0;              ///< texels across the part of the shadow map drawn (0: none)
    int shadowLayerDraws = 0;           ///< the still casters' layer was drawn anew (not kept)
    int64_t vertices = 0;               ///< vertices put through the vertex stage, every pass counted
    int viewWidth = 0, viewHeight = 0;  ///< the screen camera's picture in pixels
    int64_t texturePixels = 0;          ///< pixels of the render textures drawn
    bool heldView = false;              ///< the last picture of the 3D view was shown again, not drawn
};

}  // namespace sky
