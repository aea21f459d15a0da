#pragma once
// The 3D renderer over OpenGL ES 3.0: sky, instanced meshes with sun light, shadow map and
// fog, particles and world text, for every enabled camera (texture targets first, then the
// screen camera).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "render/Font.h"
#include "render/Frustum.h"
#include "render/Gl.h"
#include "render/MeshBuilder.h"
#include "scene/Handle.h"

namespace sky {

class Camera;
class MeshRenderer;
class Light;

/// Counts of the last frame, for tests and benchmarks.
struct RenderStats {
    int drawCalls = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;
    int shadowCasters = 0;  ///< drawn into the shadow map
    int64_t vertices = 0;   ///< vertices put through the vertex stage, every pass counted
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds shaders and buffers in the current context; false with an error.
    /// Builds the shaders and buffers and loads the font of every text; false with the reason.
    bool Init(const std::string& fontFile, std::string* error);
    /// Draws every camera; the screen camera into `screenFbo` of that size.
    void RenderFrame(GLuint screenFbo, int width, int height);
    /// The GL texture of a render texture id (0 until its camera has drawn).
    GLuint RenderTexture(uint32_t id) const;
    const RenderStats& Stats() const { return stats_; }
    Font& TextFont() { return font_; }

private:
    /// One shape on the GPU: indexed position+normal for the lit pass, and a welded
    /// position-only copy for the shadow pass (a box shades 8 corners there, not 36 vertices).
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        GLuint shadowVao = 0, shadowVbo = 0, shadowEbo = 0;
        GLsizei shadowCount = 0;
        Vec3 centre{0}, min{0}, max{0};
        float radius = 0;
    };
    struct Terrain {
        Handle<MeshRenderer> owner;
        uint64_t version = 0;
        size_t samples = 0;
        int resolution = 0;
        GpuMesh mesh;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct Item {
        const GpuMesh* mesh;
        Mat4 model;
        Vec3 centre;
        float radius;
        const MeshRenderer* renderer;
        Vec3 boundsMin, boundsMax;  ///< world-space box around the mesh
    };
    /// A renderer's world matrix and bounds, kept while its transform chain and size stay put.
    struct CachedItem {
        Handle<MeshRenderer> owner;
        uint64_t key = 0;
        Vec3 meshScale{0};
        const GpuMesh* mesh = nullptr;
        uint64_t seen = 0;
        Item item{};
    };
    struct View {
        Mat4 view, projection, viewProjection;
        Vec3 position, forward;
        int width, height;
        bool screen = false;  ///< the screen camera's view (labels are laid out in it alone)
    };

    struct Welded {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
    };
    static Welded Weld(const MeshData& data, int floats);
    GpuMesh Upload(const MeshData& data);
    void Release(GpuMesh& mesh);
    const GpuMesh* MeshFor(const MeshRenderer& r);
    void Gather();
    void RenderView(const View& view, GLuint fbo);
    void RenderShadowMap(const View& view, const Light& sun, Mat4* lightViewProjection);
    void BuildDome();
    /// The sky dome and the sun's disc, behind everything drawn so far.
    void DrawSky(const View& view);
    /// Draws instanced, one call per run of the same mesh.
    void DrawItems(const std::vector<const Item*>& items, bool shadowPass = false);
    void DrawParticles(const View& view);
    void DrawWorldText(const View& view);
    Target& TargetFor(uint32_t id, int width, int height);

    GLuint meshProgram_ = 0, unshadowedProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0, sunProgram_ = 0,
           particleProgram_ = 0, textProgram_ = 0;
    GLuint emptyVao_ = 0, instanceVbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
    GLuint domeVao_ = 0, domeVbo_ = 0, domeEbo_ = 0;
    GLsizei domeCount_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    // The light's box is fitted to the visible ground each frame, so a small map keeps the
    // detail a large one gave around a whole bounding sphere. 768 texels, not 1024: a software
    // rasteriser looks the map up for most pixels, and a map this size stays in its caches
    // (the lookups cost about half as much).
    int shadowSize_ = 768;
    float shadowTexelWorld_ = 0;
    Mat4 lightView_{1};                       ///< the last shadow map's light space (x, y across the rays)
    Vec2 shadowRectLo_{0}, shadowRectHi_{0};  ///< the map's extent in light space
    Frustum shadowSlice_{};                   ///< the view up to the shadow distance
    GLint shadowFilter_ = 0;

    std::vector<std::pair<MeshShape, std::unique_ptr<GpuMesh>>> meshes_;
    std::unordered_map<const MeshRenderer*, Terrain> terrains_;
    std::unordered_map<uint32_t, Target> targets_;
    std::vector<Item> items_;
    std::vector<CachedItem> itemCache_;  ///< by MeshRenderer::cacheSlot_
    std::vector<size_t> freeSlots_;
    struct LightBox {
        const Item* item;
        Vec3 lo, hi;
    };
    std::vector<LightBox> lightBoxes_;
    std::vector<const Item*> casters_;
    std::vector<const LightBox*> casterOrder_;
    uint64_t frame_ = 0;
    std::vector<float> scratch_;
    Font font_;
    RenderStats stats_;
};

}  // namespace sky
