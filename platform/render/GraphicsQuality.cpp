#include "render/GraphicsQuality.h"

namespace sky {
namespace {

GraphicsQuality gQuality = GraphicsQuality::Medium;

}  // namespace

const QualityProfile& ProfileOf(GraphicsQuality quality) {
    // Low draws the 3D view at 0.7 of the window's size (half the pixels) and without shadows
    // (the sun's mode), with plain surfaces and sky and half the particles; High keeps hard
    // shadows on a map with more texels and draws a third more particles.
    static const QualityProfile kLow{0.7f, 512, kMeshFog, 0.5f};
    static const QualityProfile kMedium{1.0f, 768, kMeshFog | kMeshSurfaces, 1.0f};
    static const QualityProfile kHigh{1.0f, 1024, kMeshFog | kMeshSurfaces, 1.3f};
    switch (quality) {
        case GraphicsQuality::Low:
            return kLow;
        case GraphicsQuality::High:
            return kHigh;
        case GraphicsQuality::Medium:
            break;
    }
    return kMedium;
}

void SetGraphicsQuality(GraphicsQuality quality) { gQuality = quality; }

GraphicsQuality GraphicsQualityOfLevel(int level) {
    return level == 0 ? GraphicsQuality::Low : level == 1 ? GraphicsQuality::Medium : GraphicsQuality::High;
}

GraphicsQuality CurrentGraphicsQuality() { return gQuality; }

const QualityProfile& CurrentQualityProfile() { return ProfileOf(gQuality); }

}  // namespace sky
