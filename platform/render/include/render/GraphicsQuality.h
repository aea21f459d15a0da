#pragma once
// The graphics quality the player chooses (Low, Medium, High) and what the renderer does at
// each level. The sun's shadow mode (Light::shadows) stays the scene's own switch; the profile
// says how the rest is drawn: the 3D view's render scale (the UI is always drawn at the
// window's full resolution), the shadow map's size, and the shading features the mesh shaders
// are built with. Game code sets the level; the renderer reads the profile every frame, so a
// change shows in the next frame.

#include <cstdint>

namespace sky {

enum class GraphicsQuality { Low, Medium, High };

/// Shading features of the mesh shaders, each a #define of the shader source (GlShaders.h).
/// The renderer builds each combination in use once, when it first draws with it; a quality
/// level switches the optional ones through QualityProfile::meshFeatures.
enum MeshFeature : uint32_t {
    kMeshShadows = 1u << 0,  ///< looks up the sun's shadow map (set per object by the renderer)
    kMeshFog = 1u << 1,      ///< distance fog towards the sky's fog colour
    /// Surfaces drawn with their patterns (MeshRenderer::surface: windows, ground, moving
    /// water) and clouds in the sky; without it every mesh is plain and the sky a gradient.
    kMeshSurfaces = 1u << 2,
};

struct QualityProfile {
    /// The 3D view's resolution against the window's, 0.25 to 1. Below 1 the view is drawn into
    /// a smaller picture and scaled up to the window before the UI is drawn over it.
    float renderScale = 1;
    /// Texels across the sun's shadow map at most (a close view uses fewer: see GlRenderer).
    int shadowMapSize = 768;
    /// The optional MeshFeature bits drawn at this level.
    uint32_t meshFeatures = kMeshFog;
    /// Particles drawn against Medium's count (rain, flames, smoke, dust): fewer on a weak machine.
    float particleShare = 1;
};

/// The profile of each level.
const QualityProfile& ProfileOf(GraphicsQuality quality);

void SetGraphicsQuality(GraphicsQuality quality);
/// The options' numbering: 0 Low, 1 Medium, anything else High.
GraphicsQuality GraphicsQualityOfLevel(int level);
/// Medium until set.
GraphicsQuality CurrentGraphicsQuality();
const QualityProfile& CurrentQualityProfile();

}  // namespace sky
