#pragma once
// The 3D renderer over OpenGL ES 3.0: sky, instanced meshes with sun light, shadow map and
// fog, particles and world text, for every enabled camera (texture targets first, then the
// screen camera). The screen camera's view is drawn at the graphics quality's render scale
// (GraphicsQuality.h): straight into the screen's framebuffer at full scale, else into a
// smaller picture of its own that is scaled up into it.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "render/Font.h"
#include "render/Frustum.h"
#include "render/Gl.h"
#include "render/MeshBuilder.h"
#include "render/RenderStats.h"
#include "scene/Handle.h"

namespace sky {

class Camera;
class MeshRenderer;
class Light;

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
    /// While on, a frame in which nothing that is drawn has changed shows the last picture of
    /// the 3D view again instead of drawing every camera anew. The window turns it on for
    /// frames where the world stands still under a screen that covers it.
    void SetHoldStillView(bool hold) { holdStill_ = hold; }
    /// The meshes the screen camera drew in the last frame (benchmarks: the visible set). Valid
    /// until the next frame or a change of the scene.
    const std::vector<const MeshRenderer*>& ScreenObjects() const { return screenObjects_; }
    /// The GL texture of a render texture id (0 until its camera has drawn).
    GLuint RenderTexture(uint32_t id) const;
    /// The UI shows a render texture at this size in pixels this frame. A camera's texture is
    /// drawn at the size it was shown at in the last frame (never above its textureSize): a
    /// minimap of 320 texels shown 187 pixels wide needs no more than 187.
    void NoteTextureShown(uint32_t id, Vec2 pixels);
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
        bool still = false;         ///< unmoved for kStillFrames frames
    };
    static constexpr uint64_t kStillFrames = 20;
    /// A renderer's world matrix and bounds, kept while its transform chain and size stay put.
    struct CachedItem {
        Handle<MeshRenderer> owner;
        uint64_t key = 0;
        Vec3 meshScale{0};
        const GpuMesh* mesh = nullptr;
        uint64_t seen = 0;
        uint64_t moved = 0;  ///< the frame its matrix was last worked out
        Item item{};
    };
    struct View {
        Mat4 view, projection, viewProjection;
        Vec3 position, forward;
        int width, height;
        bool screen = false;  ///< the screen camera's view (labels are laid out in it alone)
        Vec2 window{0};       ///< the screen view's window, in whose pixels its labels are laid out
    };

    struct Welded {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
    };
    static Welded Weld(const MeshData& data, int floats);
    GpuMesh Upload(const MeshData& data);
    void Release(GpuMesh& mesh);
    const GpuMesh* MeshFor(const MeshRenderer& r);
    /// Gathers what is drawn this frame; returns a hash of all that decides its picture when
    /// a still view may be held (0 otherwise).
    uint64_t Gather();
    /// `screen`: the screen camera's view (the only one with shadows).
    void RenderView(const View& view, GLuint fbo);
    /// The mesh program of a key (MeshFeature bits, surface family << kFamilyShift), built
    /// when first asked for (0 when it does not build).
    GLuint MeshProgram(uint32_t key);
    /// The family a renderer's surface is drawn with here: plain at a quality without
    /// surfaces, and where the surface does not fit the shape.
    static uint32_t FamilyFor(const MeshRenderer& r, bool surfacesAllowed);
    /// (Re)makes a colour texture and depth buffer of that size.
    static void MakeTarget(Target& t, int width, int height, const std::string& name);
    void ReleaseTarget(Target& t);
    /// Copies the scene picture into the screen's framebuffer, scaled to its size.
    void ShowScenePicture(GLuint screenFbo, int width, int height);
    void ResizeShadowMap(int size);
    void RenderShadowMap(const View& view, const Light& sun, Mat4* lightViewProjection);
    void BuildDome();
    /// The sky dome and the sun's disc, behind everything drawn so far.
    void DrawSky(const View& view, bool clouds);
    /// Draws instanced, one call per run of the same mesh.
    void DrawItems(const std::vector<const Item*>& items, bool shadowPass = false);
    void DrawParticles(const View& view);
    void DrawWorldText(const View& view);
    Target& TargetFor(uint32_t id, int width, int height);

    std::vector<std::pair<uint32_t, GLuint>> meshPrograms_;  ///< by MeshFeature bits
    GLuint depthProgram_ = 0, skyProgram_ = 0, sunProgram_ = 0, particleProgram_ = 0, textProgram_ = 0;
    GLuint cloudSkyProgram_ = 0;  ///< the sky with clouds (kMeshSurfaces)
    GLuint noiseTexture_ = 0;     ///< MakeSurfaceNoise's tile, on texture unit 1
    GLuint facadeTexture_ = 0;    ///< MakeFacadeAtlas's layers, on texture unit 2
    /// A program's key: its MeshFeature bits (shadows, fog) and the surface family above them.
    static constexpr int kFamilyShift = 2;
    static constexpr size_t kProgramKeys = 16;
    GLuint emptyVao_ = 0, instanceVbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0;  ///< made at the first particle drawn
    GLuint domeVao_ = 0, domeVbo_ = 0, domeEbo_ = 0;
    GLsizei domeCount_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    /// The depths of the still casters, kept while the light's box and they stay the same; the
    /// map is a copy of it with the moving casters drawn over (or it alone, when none moves).
    GLuint stillFbo_ = 0, stillTexture_ = 0;
    bool stillLayerValid_ = false;
    uint64_t stillSignature_ = 0;
    GLuint lookupTexture_ = 0;  ///< the map the mesh shader reads this frame
    // The light's box is fitted to the visible ground each frame, so a small map keeps the
    // detail a large one gave around a whole bounding sphere. 768 texels on Medium, not 1024: a
    // software rasteriser looks the map up for most pixels, and a map this size stays in its
    // caches (the lookups cost about half as much). A close view draws only a corner of it
    // (shadowDrawn_ texels across), as many as its shadowed ground needs.
    int shadowSize_ = 0;
    int shadowDrawn_ = 0;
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
    /// The highest casters towards the sun over each cell of the map's box (light space): an
    /// object with no caster above it anywhere under it gets no shadow and skips the lookups.
    struct GridCell {
        float top = -std::numeric_limits<float>::max(), second = -std::numeric_limits<float>::max();
        const Item* topItem = nullptr;
    };
    static constexpr int kGrid = 32;
    std::vector<GridCell> grid_;
    Vec2 gridCell_{1};
    void BuildCasterGrid();
    /// Whether a caster other than itself (unless it can shade itself) lies above any part of
    /// the light-space box lo..hi.
    bool CasterAbove(const Item& it, Vec3 lo, Vec3 hi) const;
    std::vector<const Item*> casters_;  ///< the moving casters of this frame's map
    std::vector<const LightBox*> casterOrder_;
    /// This view's opaque objects and ground by the program key they are drawn with.
    std::array<std::vector<const Item*>, kProgramKeys> objectLists_, groundLists_;
    uint64_t frame_ = 0;
    std::vector<float> scratch_;
    std::vector<const MeshRenderer*> screenObjects_;
    std::unordered_map<uint32_t, Vec2> shownNow_, shownBefore_;  ///< render textures on screen
    Target scene_;  ///< the screen camera's picture when it is not drawn straight to the screen
    bool holdStill_ = false;
    bool heldValid_ = false;  ///< scene_ holds the picture of heldSignature_
    uint64_t heldSignature_ = 0;
    Font font_;
    RenderStats stats_;
};

}  // namespace sky
