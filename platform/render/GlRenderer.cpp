#include "GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "GlShaders.h"
#include "core/Log.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "scene/Object.h"

namespace sky {

using namespace gl;

namespace {

void Uniform(GLuint program, const char* name, Vec3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
void Uniform(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// The sky's gradient along a direction (the dome's vertex shader without the sun).
Vec3 SkyColor(const SkyLook& sky, Vec3 dir) {
    dir = glm::normalize(dir);
    return dir.y >= 0 ? glm::mix(Rgb(sky.horizon), Rgb(sky.zenith), std::pow(dir.y, 0.6f))
                      : glm::mix(Rgb(sky.horizon), Rgb(sky.ground), std::pow(-dir.y, 0.4f));
}

// Where the matrix of a renderer comes from: every transform up its parent chain and its
// version, so that a move anywhere above it (or a re-parenting) shows as a new key.
uint64_t ChainKey(const MeshRenderer& r) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const Transform* t = &r.GetTransform(); t; t = t->Parent()) {
        mix(uint64_t(reinterpret_cast<uintptr_t>(t)));
        mix(t->Version());
    }
    mix(r.TerrainVersion());
    mix(uint64_t(r.heights.size()));
    mix(uint64_t(uint32_t(r.resolution)));
    return h;
}

// The box around a local box [lo, hi] after an affine transform.
void TransformBox(const Mat4& m, Vec3 lo, Vec3 hi, Vec3* outLo, Vec3* outHi) {
    Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    Vec3 wc = Vec3(m * Vec4(c, 1));
    Vec3 we = glm::abs(Vec3(m[0])) * e.x + glm::abs(Vec3(m[1])) * e.y + glm::abs(Vec3(m[2])) * e.z;
    *outLo = wc - we;
    *outHi = wc + we;
}

// The next size up in steps of an eighth of an octave, so the light's box changes size
// (and the shadow texels with it) only now and then as the camera turns.
float StepUp(float s) { return std::exp2(std::ceil(std::log2(std::max(s, 0.01f)) * 8) / 8); }

}  // namespace

// Merges equal vertices (the first `floats` floats of each) into an indexed mesh.
GlRenderer::Welded GlRenderer::Weld(const MeshData& data, int floats) {
    struct Key {
        std::array<uint32_t, 6> bits{};
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            uint64_t h = 1469598103934665603ull;
            for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
            return size_t(h);
        }
    };
    Welded w;
    std::unordered_map<Key, uint32_t, Hash> index;
    size_t n = data.VertexCount();
    index.reserve(n);
    w.indices.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Key k;
        std::memcpy(k.bits.data(), &data.vertices[i * 6], size_t(floats) * sizeof(float));
        auto [it, fresh] = index.emplace(k, uint32_t(w.vertices.size() / size_t(floats)));
        if (fresh) w.vertices.insert(w.vertices.end(), &data.vertices[i * 6], &data.vertices[i * 6] + floats);
        w.indices.push_back(it->second);
    }
    return w;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (auto& [shape, mesh] : meshes_) Release(*mesh);
    for (auto& [owner, t] : terrains_) Release(t.mesh);
    for (auto& [id, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    for (GLuint p : {meshProgram_, unshadowedProgram_, depthProgram_, skyProgram_, sunProgram_,
                     particleProgram_, textProgram_})
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &domeVao_);
    glDeleteBuffers(1, &domeVbo_);
    glDeleteBuffers(1, &domeEbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
}

bool GlRenderer::Init(const std::string& fontFile, std::string* error) {
    {
        const std::string define = "#define SKY_SHADOWS\n";
        meshProgram_ = BuildProgram("mesh", (define + shaders::kMeshVertex).c_str(),
                                    (define + shaders::kMeshFragment).c_str());
        unshadowedProgram_ =
            BuildProgram("mesh without shadows", shaders::kMeshVertex, shaders::kMeshFragment);
    }
    depthProgram_ = BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    skyProgram_ = BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    sunProgram_ = BuildProgram("sun", shaders::kSunVertex, shaders::kSunFragment);
    particleProgram_ = BuildProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    textProgram_ = BuildProgram("world text", shaders::kTextVertex, shaders::kTextFragment);
    if (!meshProgram_ || !unshadowedProgram_ || !depthProgram_ || !skyProgram_ || !sunProgram_ ||
        !particleProgram_ || !textProgram_) {
        if (error) *error = "the renderer's shaders do not build (see the log)";
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    BuildDome();

    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    shadowFilter_ = GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "the shadow map cannot be made";
        return false;
    }
    return font_.Load(fontFile, error);
}

// Rings of directions from straight down to straight up, closer together near the horizon
// where the gradient changes fastest.
void GlRenderer::BuildDome() {
    const float elevations[] = {-90, -60, -35, -18, -8, -3, 0, 2, 5, 10, 17, 27, 40, 55, 72, 90};
    const int rings = int(std::size(elevations)), around = 32;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int r = 0; r < rings; ++r) {
        const float e = glm::radians(elevations[r]);
        for (int a = 0; a <= around; ++a) {
            const float h = glm::two_pi<float>() * float(a) / float(around);
            vertices.insert(vertices.end(),
                            {std::cos(e) * std::sin(h), std::sin(e), std::cos(e) * std::cos(h)});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int a = 0; a < around; ++a) {
            const auto i = uint16_t(r * (around + 1) + a), up = uint16_t(i + around + 1);
            indices.insert(indices.end(), {i, up, uint16_t(i + 1), uint16_t(i + 1), up, uint16_t(up + 1)});
        }
    glGenVertexArrays(1, &domeVao_);
    glGenBuffers(1, &domeVbo_);
    glGenBuffers(1, &domeEbo_);
    glBindVertexArray(domeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeEbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    domeCount_ = GLsizei(indices.size());
}

GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
    GpuMesh m;
    m.min = data.min;
    m.max = data.max;
    m.centre = (data.min + data.max) * 0.5f;
    m.radius = glm::length(data.max - data.min) * 0.5f;
    auto upload = [](const Welded& w, int floats, GLuint* vao, GLuint* vbo, GLuint* ebo) {
        glGenVertexArrays(1, vao);
        glGenBuffers(1, vbo);
        glGenBuffers(1, ebo);
        glBindVertexArray(*vao);
        glBindBuffer(GL_ARRAY_BUFFER, *vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(w.vertices.size() * sizeof(float)), w.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(w.indices.size() * sizeof(uint32_t)),
                     w.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = GLsizei(floats * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        if (floats == 6) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return GLsizei(w.indices.size());
    };
    m.count = upload(Weld(data, 6), 6, &m.vao, &m.vbo, &m.ebo);
    m.shadowCount = upload(Weld(data, 3), 3, &m.shadowVao, &m.shadowVbo, &m.shadowEbo);
    return m;
}

void GlRenderer::Release(GpuMesh& m) {
    for (GLuint* vao : {&m.vao, &m.shadowVao})
        if (*vao) glDeleteVertexArrays(1, vao);
    for (GLuint* b : {&m.vbo, &m.ebo, &m.shadowVbo, &m.shadowEbo})
        if (*b) glDeleteBuffers(1, b);
    m = {};
}

const GlRenderer::GpuMesh* GlRenderer::MeshFor(const MeshRenderer& r) {
    if (r.mesh == MeshKind::Terrain) {
        Terrain& t = terrains_[&r];
        if (t.owner.Get() != &r || t.version != r.TerrainVersion() || t.samples != r.heights.size() ||
            t.resolution != r.resolution || !t.mesh.vao) {
            Release(t.mesh);
            t.owner = const_cast<MeshRenderer*>(&r);
            t.version = r.TerrainVersion();
            t.samples = r.heights.size();
            t.resolution = r.resolution;
            t.mesh = Upload(BuildTerrain(r.heights, r.resolution));
        }
        return &t.mesh;
    }
    MeshShape shape = r.Shape();
    for (auto& [s, mesh] : meshes_)
        if (s == shape) return mesh.get();
    meshes_.emplace_back(shape, std::make_unique<GpuMesh>(Upload(BuildMesh(shape))));
    return meshes_.back().second.get();
}

void GlRenderer::Gather() {
    ++frame_;
    items_.clear();
    auto& active = ActiveList<MeshRenderer>::Items();
    for (MeshRenderer* r : active) {
        if (r->transparency >= 1) continue;
        const GpuMesh* mesh = MeshFor(*r);
        uint64_t key = ChainKey(*r);
        Vec3 meshScale = r->MeshScale();
        // The renderer's slot in the cache, kept on it: no look-up per mesh and frame.
        if (r->cacheSlot_ >= itemCache_.size() || itemCache_[r->cacheSlot_].owner.Get() != r) {
            if (freeSlots_.empty()) {
                r->cacheSlot_ = itemCache_.size();
                itemCache_.emplace_back();
            } else {
                r->cacheSlot_ = freeSlots_.back();
                freeSlots_.pop_back();
            }
            itemCache_[r->cacheSlot_] = CachedItem{};
        }
        CachedItem& c = itemCache_[r->cacheSlot_];
        c.seen = frame_;
        // Static objects keep their matrix and bounds; only what moved is worked out again.
        if (c.owner.Get() != r || c.key != key || c.meshScale != meshScale || c.mesh != mesh) {
            Mat4 model = r->GetTransform().LocalToWorld() * glm::scale(Mat4(1), meshScale);
            float scale = std::max(
                {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            c.owner = r;
            c.key = key;
            c.meshScale = meshScale;
            c.mesh = mesh;
            c.item = {mesh, model, Vec3(model * Vec4(mesh->centre, 1)), mesh->radius * scale, r, {}, {}};
            TransformBox(model, mesh->min, mesh->max, &c.item.boundsMin, &c.item.boundsMax);
            // The sphere around the world-space box where that is the tighter one: shapes scaled
            // unevenly (a terrain patch is wide in x and z but takes its heights unscaled).
            const float boxRadius = glm::length(c.item.boundsMax - c.item.boundsMin) * 0.5f;
            if (boxRadius < c.item.radius) {
                c.item.centre = (c.item.boundsMin + c.item.boundsMax) * 0.5f;
                c.item.radius = boxRadius;
            }
        }
        items_.push_back(c.item);
    }
    // Slots of meshes that are gone or hidden go back to the free list.
    if (itemCache_.size() > items_.size() + freeSlots_.size()) {
        freeSlots_.clear();
        for (size_t i = 0; i < itemCache_.size(); ++i)
            if (itemCache_[i].seen != frame_) {
                itemCache_[i] = CachedItem{};
                freeSlots_.push_back(i);
            }
    }
    // Terrain meshes whose renderer is gone are freed.
    for (auto it = terrains_.begin(); it != terrains_.end();) {
        if (!it->second.owner) {
            Release(it->second.mesh);
            it = terrains_.erase(it);
        } else {
            ++it;
        }
    }
}

GlRenderer::Target& GlRenderer::TargetFor(uint32_t id, int width, int height) {
    Target& t = targets_[id];
    if (t.fbo && t.width == width && t.height == height) return t;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.width = width;
    t.height = height;
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogError("render texture " + RenderTextureName(id) + " cannot be made");
    return t;
}

GLuint GlRenderer::RenderTexture(uint32_t id) const {
    auto it = targets_.find(id);
    return it == targets_.end() ? 0 : it->second.color;
}

void GlRenderer::RenderFrame(GLuint screenFbo, int width, int height) {
    stats_ = {};
    Gather();
    auto makeView = [](const Camera& c, int w, int h) {
        View v;
        v.view = c.ViewMatrix();
        v.projection = c.ProjectionMatrix(float(w) / float(std::max(h, 1)));
        v.viewProjection = v.projection * v.view;
        v.position = c.GetTransform().Position();
        v.forward = c.GetTransform().Forward();
        v.width = w;
        v.height = h;
        return v;
    };
    for (Camera* c : ActiveList<Camera>::Items()) {
        if (c->targetTexture.empty()) continue;
        int w = std::clamp(int(c->textureSize.x), 1, 4096), h = std::clamp(int(c->textureSize.y), 1, 4096);
        Target& t = TargetFor(c->TextureId(), w, h);
        RenderView(makeView(*c, w, h), t.fbo);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, width, height);
    if (Camera* c = Camera::ScreenCamera()) {
        View v = makeView(*c, width, height);
        v.screen = true;
        RenderView(v, screenFbo);
        return;
    }
    Color fog = CurrentSky().horizon;
    glClearColor(fog.r, fog.g, fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::RenderShadowMap(const View& v, const Light& sun, Mat4* lightViewProjection) {
    // The part of the view within the shadow distance: these receivers need the map.
    Mat4 inverse = glm::inverse(v.viewProjection);
    float farDepth = 1;
    {
        // Depth in clip space of the shadow distance along the view direction.
        Vec4 p = v.viewProjection * Vec4(v.position + v.forward * sun.shadowDistance, 1);
        if (p.w > 0) farDepth = std::clamp(p.z / p.w, -1.0f, 1.0f);
    }
    Vec3 dir = sun.Direction();
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Light space: x, y across the sun's rays, z towards the sun.
    Mat4 view = glm::lookAt(Vec3(0), dir, up);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        Vec4 p = inverse * Vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? farDepth : -1, 1);
        Vec3 l = Vec3(view * Vec4(Vec3(p) / p.w, 1));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    // Shadows fall only across the casters' extent: the box shrinks to it where that is smaller
    // (a small scene, or a view reaching past the edge of the city).
    lightBoxes_.clear();
    Vec3 castLo(std::numeric_limits<float>::max()), castHi(-std::numeric_limits<float>::max());
    for (const Item& it : items_) {
        if (!it.renderer->castShadows || it.renderer->transparency >= 0.5f) continue;
        Vec3 l0, l1;
        TransformBox(view, it.boundsMin, it.boundsMax, &l0, &l1);
        castLo = glm::min(castLo, l0);
        castHi = glm::max(castHi, l1);
        lightBoxes_.push_back({&it, l0, l1});
    }
    Vec2 rectLo = glm::max(Vec2(lo), Vec2(castLo)), rectHi = glm::min(Vec2(hi), Vec2(castHi));
    if (rectLo.x >= rectHi.x || rectLo.y >= rectHi.y) {
        rectLo = Vec2(lo);
        rectHi = Vec2(hi);
    }
    // The view within the shadow distance, as planes: a caster matters only if the sun's rays
    // through it reach that volume (its shadow can land on something seen).
    Frustum slice = Frustum::FromMatrix(v.viewProjection);
    {
        Mat4 m = glm::transpose(v.viewProjection);
        Vec4 far = m[3] * farDepth - m[2];
        slice.planes[5] = far / glm::length(Vec3(far));
    }
    shadowSlice_ = slice;
    auto shadowReachesView = [&](const Item& it) {
        // Along the ray p + t * dir (t >= 0), each plane bounds t from one side.
        float lowest = 0, highest = std::numeric_limits<float>::max();
        for (const Vec4& pl : slice.planes) {
            float d = glm::dot(Vec3(pl), it.centre) + pl.w + it.radius, a = glm::dot(Vec3(pl), dir);
            if (a > 1e-6f)
                lowest = std::max(lowest, -d / a);
            else if (a < -1e-6f)
                highest = std::min(highest, d / -a);
            else if (d < 0)
                return false;
        }
        return lowest <= highest;
    };
    // Casters over the box, up to the highest of them towards the sun.
    std::vector<const Item*>& casters = casters_;
    casterOrder_.clear();
    float top = hi.z;
    const float minCaster = std::max(rectHi.x - rectLo.x, rectHi.y - rectLo.y) / float(shadowSize_);
    for (const LightBox& b : lightBoxes_) {
        if (b.hi.x < rectLo.x || b.lo.x > rectHi.x || b.hi.y < rectLo.y || b.lo.y > rectHi.y || b.hi.z < lo.z)
            continue;
        if (!shadowReachesView(*b.item)) continue;
        // A caster smaller than a texel leaves no shadow worth its draw.
        if (std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y) < minCaster) continue;
        casterOrder_.push_back(&b);
        top = std::max(top, b.hi.z);
    }
    // Whole texels of a size that changes in steps, so shadow edges hold still as the camera
    // moves; the margin keeps the box covering after the snap.
    const float n = float(shadowSize_);
    Vec2 size(StepUp((rectHi.x - rectLo.x) / (1 - 2 / n)), StepUp((rectHi.y - rectLo.y) / (1 - 2 / n)));
    Vec2 texel = size / n;
    Vec2 centre = (rectLo + rectHi) * 0.5f;
    Vec2 origin = glm::floor((centre - size * 0.5f) / texel) * texel;
    float margin = 0.01f * (top - lo.z) + 0.1f;
    Mat4 projection =
        glm::ortho(origin.x, origin.x + size.x, origin.y, origin.y + size.y, -top - margin, -lo.z + margin);
    *lightViewProjection = projection * view;
    shadowTexelWorld_ = std::max(texel.x, texel.y);
    lightView_ = view;
    shadowRectLo_ = origin;
    shadowRectHi_ = origin + size;

    stats_.shadowCasters = int(casterOrder_.size());
    // By mesh for instancing, then nearest the sun first, so that hidden depth fails early.
    // Meshes go by their GL names, given in the order they were made: an order by address
    // would change from run to run, and with it which of two surfaces at one depth shows.
    std::sort(casterOrder_.begin(), casterOrder_.end(), [](const LightBox* a, const LightBox* b) {
        if (a->item->mesh != b->item->mesh) return a->item->mesh->vao < b->item->mesh->vao;
        return a->hi.z > b->hi.z;
    });
    casters.clear();
    for (const LightBox* b : casterOrder_) casters.push_back(b->item);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only faces turned to the sun: the light's view has no z flip, so they wind anticlockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    Uniform(depthProgram_, "uViewProjection", *lightViewProjection);
    DrawItems(casters, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::DrawItems(const std::vector<const Item*>& items, bool shadowPass) {
    if (items.empty()) return;
    // The shadow pass needs only the matrices: 64 bytes an instance instead of 96.
    const size_t floats = shadowPass ? 16 : 24;
    scratch_.resize(items.size() * floats);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = *items[i];
        float* in = &scratch_[i * floats];
        std::memcpy(in, glm::value_ptr(it.model), 16 * sizeof(float));
        if (shadowPass) continue;
        const MeshRenderer& r = *it.renderer;
        float alpha = std::clamp(r.color.a * (1 - r.transparency), 0.0f, 1.0f);
        float rest[8] = {r.color.r, r.color.g, r.color.b, alpha, r.emissive.r, r.emissive.g, r.emissive.b, 0};
        std::memcpy(in + 16, rest, sizeof rest);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = scratch_.size() * sizeof(float);
    // A fresh store every time, so the driver need not wait for the draws of the last upload.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), scratch_.data());
    const GLsizei stride = GLsizei(floats * sizeof(float));
    const int attributes = shadowPass ? 4 : 6;
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        while (end < items.size() && items[end]->mesh == items[start]->mesh) ++end;
        const GpuMesh* mesh = items[start]->mesh;
        glBindVertexArray(shadowPass ? mesh->shadowVao : mesh->vao);
        const char* base = reinterpret_cast<const char*>(start * size_t(stride));
        for (int i = 0; i < attributes; ++i) {
            glEnableVertexAttribArray(GLuint(2 + i));
            glVertexAttribPointer(GLuint(2 + i), 4, GL_FLOAT, GL_FALSE, stride, base + i * 16);
            glVertexAttribDivisor(GLuint(2 + i), 1);
        }
        const GLsizei count = shadowPass ? mesh->shadowCount : mesh->count;
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, GLsizei(end - start));
        stats_.vertices += int64_t(count) * int64_t(end - start);
        ++stats_.drawCalls;
        start = end;
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawSky(const View& v) {
    const SkyLook& sky = CurrentSky();
    Light* sun = Light::Sun();
    const Mat4 rotation = v.projection * Mat4(glm::mat3(v.view));
    const Vec3 sunDirection = sun ? sun->Direction() : Vec3(0, -1, 0);
    const Vec3 sunColor = sun ? Rgb(sun->color) * sky.sunScale : Vec3(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    Uniform(skyProgram_, "uViewRotationProjection", rotation);
    Uniform(skyProgram_, "uZenith", Rgb(sky.zenith));
    Uniform(skyProgram_, "uHorizon", Rgb(sky.horizon));
    Uniform(skyProgram_, "uGround", Rgb(sky.ground));
    Uniform(skyProgram_, "uSunDirection", sunDirection);
    Uniform(skyProgram_, "uSunColor", sunColor);
    glBindVertexArray(domeVao_);
    glDrawElementsInstanced(GL_TRIANGLES, domeCount_, GL_UNSIGNED_SHORT, nullptr, 1);
    ++stats_.drawCalls;
    // The disc only where the sun is in front of the camera.
    if (sun && glm::dot(-sunDirection, v.forward) > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(sunProgram_);
        Uniform(sunProgram_, "uViewRotationProjection", rotation);
        Uniform(sunProgram_, "uSunDirection", sunDirection);
        Uniform(sunProgram_, "uSunColor", sunColor);
        glUniform1f(glGetUniformLocation(sunProgram_, "uHalfSize"), 0.11f);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlRenderer::RenderView(const View& v, GLuint fbo) {
    const SkyLook& sky = CurrentSky();
    Light* sun = Light::Sun();
    ShadowMode mode = sun ? sun->shadows : ShadowMode::None;
    bool toScreen = true;
    for (auto& [id, t] : targets_)
        if (t.fbo == fbo) toScreen = false;
    if (!toScreen) mode = ShadowMode::None;  // texture cameras (the minimap) go without shadows
    Mat4 lightViewProjection(1);
    if (mode != ShadowMode::None) {
        RenderShadowMap(v, *sun, &lightViewProjection);
        if (casters_.empty()) mode = ShadowMode::None;  // nothing to shade anything
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, v.width, v.height);
    glDepthMask(GL_TRUE);
    // Every pixel gets a mesh or the sky dome, so only depth needs clearing. A view without
    // perspective looks along one direction everywhere: its sky is one colour, a clear.
    const bool perspective = v.projection[3][3] == 0;
    if (perspective) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        Vec3 c = SkyColor(sky, v.forward);
        glClearColor(c.x, c.y, c.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Pixels per world unit at unit depth (perspective) or anywhere (orthographic): objects
    // whose bounding sphere would be under kMinPixels pixels across are left out (at that size
    // the object itself is a pixel or two, or less).
    constexpr float kMinPixels = 4.0f;
    const float pixelScale = v.projection[1][1] * 0.5f * float(v.height);
    Frustum frustum = Frustum::FromMatrix(v.viewProjection);
    std::vector<const Item*> shadowed, unshadowed, transparent;
    for (const Item& it : items_) {
        if (!frustum.SphereVisible(it.centre, it.radius)) {
            ++stats_.objectsCulled;
            continue;
        }
        const float depth = glm::dot(it.centre - v.position, v.forward);
        const float across = 2 * it.radius * pixelScale / (perspective ? std::max(depth, it.radius) : 1.0f);
        if (across < kMinPixels || (it.renderer->drawDistance > 0 && depth > it.renderer->drawDistance)) {
            ++stats_.objectsCulled;
            continue;
        }
        ++stats_.objectsDrawn;
        if (it.renderer->transparency > 0 || it.renderer->color.a < 1) {
            transparent.push_back(&it);
            continue;
        }
        // Shadows fall only inside the map's box across the sun's rays, and are drawn only up to
        // the shadow distance: what lies wholly beyond it skips the map's lookups.
        bool receives = false;
        if (mode != ShadowMode::None) {
            Vec3 lo, hi;
            TransformBox(lightView_, it.boundsMin, it.boundsMax, &lo, &hi);
            receives = hi.x >= shadowRectLo_.x && lo.x <= shadowRectHi_.x && hi.y >= shadowRectLo_.y &&
                       lo.y <= shadowRectHi_.y && shadowSlice_.BoxVisible(it.boundsMin, it.boundsMax);
        }
        (receives ? shadowed : unshadowed).push_back(&it);
    }
    // By mesh for instancing, then near to far so that hidden fragments fail the depth test
    // early; ground (planes, terrain) last, since what stands on it hides much of it.
    auto depth = [&](const Item* it) { return glm::dot(it->centre - v.position, v.forward) - it->radius; };
    auto ground = [](const Item* it) {
        return it->renderer->mesh == MeshKind::Plane || it->renderer->mesh == MeshKind::Terrain;
    };
    auto order = [&](const Item* a, const Item* b) {
        if (ground(a) != ground(b)) return ground(b);
        if (a->mesh != b->mesh) return a->mesh->vao < b->mesh->vao;
        return depth(a) < depth(b);
    };
    std::sort(shadowed.begin(), shadowed.end(), order);
    std::sort(unshadowed.begin(), unshadowed.end(), order);
    std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
        return glm::dot(a->centre - v.position, v.forward) > glm::dot(b->centre - v.position, v.forward);
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips z (see Camera::ViewMatrix), which turns outward faces clockwise on screen.
    glFrontFace(GL_CW);
    // From the light's clip space to the shadow map's texture space.
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    auto useMeshProgram = [&](GLuint program) {
        glUseProgram(program);
        Uniform(program, "uViewProjection", v.viewProjection);
        Uniform(program, "uLightViewProjection", bias * lightViewProjection);
        Uniform(program, "uSunDirection", sun ? sun->Direction() : Vec3(0, -1, 0));
        Uniform(program, "uSunColor", sun ? Rgb(sun->color) * sun->intensity * sky.sunScale : Vec3(0));
        Uniform(program, "uAmbient", Rgb(sky.ambient));
        Uniform(program, "uCameraPosition", v.position);
        Uniform(program, "uCameraForward", v.forward);
        Uniform(program, "uFogColor", Rgb(sky.fog));
        glUniform2f(glGetUniformLocation(program, "uFog"), sky.fogStart,
                    1.0f / std::max(sky.fogEnd - sky.fogStart, 1.0f));
        glUniform1f(glGetUniformLocation(program, "uShadowStrength"),
                    sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0);
        glUniform1f(glGetUniformLocation(program, "uNormalBias"),
                    mode == ShadowMode::None ? 0.0f : shadowTexelWorld_ * 1.5f);
        glUniform1i(glGetUniformLocation(program, "uShadowMap"), 0);
    };
    glDisable(GL_BLEND);
    if (!shadowed.empty()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        GLint filter = mode == ShadowMode::Hard ? GL_NEAREST : GL_LINEAR;
        if (filter != shadowFilter_) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            shadowFilter_ = filter;
        }
        useMeshProgram(meshProgram_);
        DrawItems(shadowed);
    }
    useMeshProgram(unshadowedProgram_);
    DrawItems(unshadowed);
    if (perspective) DrawSky(v);

    if (!transparent.empty()) {
        useMeshProgram(unshadowedProgram_);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(transparent);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
    DrawParticles(v);
    DrawWorldText(v);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

}  // namespace sky
