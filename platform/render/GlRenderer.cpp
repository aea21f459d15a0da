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
#include "loop/Engine.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "render/SurfaceNoise.h"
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

// A hash (FNV-1a over 64-bit words) of what decides something drawn: unchanged, it may be kept.
struct Fingerprint {
    uint64_t value = 1469598103934665603ull;
    void Add(uint64_t v) { value = (value ^ v) * 1099511628211ull; }
    void Add(const void* data, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (; bytes >= 8; bytes -= 8, b += 8) {
            uint64_t word;
            std::memcpy(&word, b, 8);
            Add(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, b, bytes);
        Add(tail);
    }
    template <class T>
    void AddValue(const T& v) {
        Add(&v, sizeof v);
    }
};

// Where the matrix of a renderer comes from: every transform up its parent chain and its
// version, so that a move anywhere above it (or a re-parenting) shows as a new key.
uint64_t ChainKey(const MeshRenderer& r) {
    Fingerprint h;
    for (const Transform* t = &r.GetTransform(); t; t = t->Parent()) {
        h.Add(uint64_t(reinterpret_cast<uintptr_t>(t)));
        h.Add(t->Version());
    }
    h.Add(r.TerrainVersion());
    h.Add(uint64_t(r.heights.size()));
    h.Add(uint64_t(uint32_t(r.resolution)));
    return h.value;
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

// Convex shapes cannot shade themselves where the sun reaches them (their faces turned away
// are unlit anyway); a terrain or a ring can.
bool ShadesItself(const MeshRenderer& r) { return r.mesh == MeshKind::Terrain || r.mesh == MeshKind::Torus; }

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
    for (auto& [id, t] : targets_) ReleaseTarget(t);
    for (auto& [features, p] : meshPrograms_)
        if (p) glDeleteProgram(p);
    for (GLuint p :
         {depthProgram_, skyProgram_, sunProgram_, particleProgram_, textProgram_, cloudSkyProgram_})
        if (p) glDeleteProgram(p);
    glDeleteTextures(1, &noiseTexture_);
    glDeleteTextures(1, &facadeTexture_);
    ReleaseTarget(scene_);
    glDeleteVertexArrays(1, &domeVao_);
    glDeleteBuffers(1, &domeVbo_);
    glDeleteBuffers(1, &domeEbo_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &stillFbo_);
    glDeleteTextures(1, &stillTexture_);
}

bool GlRenderer::Init(const std::string& fontFile, std::string* error) {
    // The programs of the Medium frame are built now (the rest when first drawn with), so
    // that shaders that do not build show at once.
    const bool meshBuilds = MeshProgram(kMeshShadows | kMeshFog) && MeshProgram(kMeshFog);
    depthProgram_ = BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    skyProgram_ = BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    const std::string clouds = "#define SKY_CLOUDS\n";
    cloudSkyProgram_ = BuildProgram("sky with clouds", (clouds + shaders::kSkyVertex).c_str(),
                                    (clouds + shaders::kSkyFragment).c_str());
    sunProgram_ = BuildProgram("sun", shaders::kSunVertex, shaders::kSunFragment);
    particleProgram_ = BuildProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    textProgram_ = BuildProgram("world text", shaders::kTextVertex, shaders::kTextFragment);
    // The surfaces' programs of Medium too.
    bool surfacesBuild = cloudSkyProgram_ != 0;
    for (uint32_t family : {kSurfaceFacade, kSurfaceGround, kSurfaceWater})
        surfacesBuild = surfacesBuild && MeshProgram(kMeshFog | (family << kFamilyShift));
    if (!meshBuilds || !surfacesBuild || !depthProgram_ || !skyProgram_ || !sunProgram_ ||
        !particleProgram_ || !textProgram_) {
        if (error) *error = "the renderer's shaders do not build (see the log)";
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    BuildDome();
    {
        // Both repeat, and are read at the nearest texel of the nearest mip level: far surfaces
        // do not shimmer, and a software rasteriser reads one texel of one level (filtering
        // costs it about as much as all the rest of a surface's pixel; up close a texel is a
        // few centimetres).
        auto finish = [](GLenum target) {
            glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glGenerateMipmap(target);
            glBindTexture(target, 0);
        };
        constexpr int kNoiseSize = 256;
        const std::vector<uint8_t> noise = MakeSurfaceNoise(kNoiseSize);
        glGenTextures(1, &noiseTexture_);
        glBindTexture(GL_TEXTURE_2D, noiseTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kNoiseSize, kNoiseSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     noise.data());
        finish(GL_TEXTURE_2D);
        constexpr int kFacadeSize = 128;
        const std::vector<uint8_t> facades = MakeFacadeAtlas(kFacadeSize);
        glGenTextures(1, &facadeTexture_);
        glBindTexture(GL_TEXTURE_2D_ARRAY, facadeTexture_);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kFacadeSize, kFacadeSize, kFacadeLayers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, facades.data());
        finish(GL_TEXTURE_2D_ARRAY);
    }

    glGenTextures(1, &shadowTexture_);
    glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &stillTexture_);
    glGenFramebuffers(1, &stillFbo_);
    ResizeShadowMap(CurrentQualityProfile().shadowMapSize);
    bool complete = true;
    for (GLuint fbo : {shadowFbo_, stillFbo_}) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error) *error = "the shadow map cannot be made";
        return false;
    }
    return font_.Load(fontFile, error);
}

uint32_t GlRenderer::FamilyFor(const MeshRenderer& r, bool surfacesAllowed) {
    const uint32_t family = surfacesAllowed ? FamilyOf(r.surface) : kSurfacePlain;
    const MeshKind m = r.mesh;
    switch (family) {
        case kSurfaceFacade:
            return m == MeshKind::Box ? family : kSurfacePlain;
        case kSurfaceGround:
            return m == MeshKind::Box || m == MeshKind::Plane || m == MeshKind::Terrain ? family
                                                                                        : kSurfacePlain;
        case kSurfaceWater:
            return m == MeshKind::Box || m == MeshKind::Plane || m == MeshKind::Cylinder ? family
                                                                                         : kSurfacePlain;
        default:
            return kSurfacePlain;
    }
}

GLuint GlRenderer::MeshProgram(uint32_t key) {
    for (auto& [f, program] : meshPrograms_)
        if (f == key) return program;
    const uint32_t features = key & ((1u << kFamilyShift) - 1), family = key >> kFamilyShift;
    std::string defines, name = "mesh";
    static constexpr const char* kFamilies[] = {"", "FACADE", "GROUND", "WATER"};
    if (family != kSurfacePlain && family < std::size(kFamilies)) {
        defines += "#define SKY_SURFACE\n#define SKY_" + std::string(kFamilies[family]) + "\n";
        name += " with " + std::string(kFamilies[family]);
    }
    if (features & kMeshShadows) {
        defines += "#define SKY_SHADOWS\n";
        name += " with shadows";
    }
    if (features & kMeshFog) {
        defines += "#define SKY_FOG\n";
        name += " with fog";
    }
    GLuint program = BuildProgram(name.c_str(), (defines + shaders::kMeshVertex).c_str(),
                                  (defines + shaders::kMeshFragment).c_str());
    // A program that does not build is not tried again every frame.
    meshPrograms_.emplace_back(key, program);
    return program;
}

void GlRenderer::ResizeShadowMap(int size) {
    size = std::clamp(size, 64, 4096);
    if (size == shadowSize_) return;
    shadowSize_ = size;
    stillLayerValid_ = false;
    for (auto [texture, fbo] : {std::pair{shadowTexture_, shadowFbo_}, std::pair{stillTexture_, stillFbo_}}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    shadowFilter_ = GL_LINEAR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Rings of directions from the horizon to straight up, closer together near the horizon where
// the gradient changes fastest. Below the horizon the view is cleared to the horizon's colour,
// the colour fog gives distant ground too: the ground hides that half of the sky anyway, and a
// dome there would have every pixel of it depth-tested for nothing.
void GlRenderer::BuildDome() {
    const float elevations[] = {0, 2, 5, 10, 17, 27, 40, 55, 72, 90};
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

uint64_t GlRenderer::Gather() {
    ++frame_;
    items_.clear();
    // What decides the picture, hashed only while a still view may be held.
    Fingerprint signature;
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
            c.moved = frame_;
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
        // Unmoved for a while: its shadow goes into the kept layer of still casters.
        c.item.still = frame_ - c.moved > kStillFrames;
        items_.push_back(c.item);
        if (holdStill_) {
            const float look[] = {r->color.r,       r->color.g,
                                  r->color.b,       r->color.a,
                                  r->emissive.r,    r->emissive.g,
                                  r->emissive.b,    r->transparency,
                                  r->drawDistance,  r->castShadows ? 1.0f : 0.0f,
                                  float(r->surface)};
            // The matrix rather than the transforms' versions: a mover that sets the same
            // place again every frame (a path follower at a standstill) changes nothing seen.
            signature.AddValue(c.item.model);
            signature.AddValue(c.mesh);
            signature.AddValue(look);
        }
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
    return holdStill_ ? signature.value : 0;
}

void GlRenderer::MakeTarget(Target& t, int width, int height, const std::string& name) {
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
        LogError(name + " cannot be made");
}

void GlRenderer::ReleaseTarget(Target& t) {
    if (!t.fbo) return;
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
    heldValid_ = heldValid_ && &t != &scene_;
}

GlRenderer::Target& GlRenderer::TargetFor(uint32_t id, int width, int height) {
    Target& t = targets_[id];
    if (t.fbo && t.width == width && t.height == height) return t;
    MakeTarget(t, width, height, "render texture " + RenderTextureName(id));
    return t;
}

void GlRenderer::NoteTextureShown(uint32_t id, Vec2 pixels) {
    Vec2& shown = shownNow_[id];
    shown = glm::max(shown, glm::abs(pixels));
}

GLuint GlRenderer::RenderTexture(uint32_t id) const {
    auto it = targets_.find(id);
    return it == targets_.end() ? 0 : it->second.color;
}

void GlRenderer::RenderFrame(GLuint screenFbo, int width, int height) {
    stats_ = {};
    screenObjects_.clear();
    // The UI of the last frame said where render textures were shown; this frame's UI tells anew.
    shownBefore_.swap(shownNow_);
    shownNow_.clear();
    Fingerprint signature{Gather()};
    const QualityProfile& quality = CurrentQualityProfile();
    ResizeShadowMap(quality.shadowMapSize);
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
    Camera* screen = Camera::ScreenCamera();
    const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
    const int viewWidth = std::max(1, int(std::lround(float(width) * scale)));
    const int viewHeight = std::max(1, int(std::lround(float(height) * scale)));

    // A still view: every camera, the sky, the sun and the quality as in the held picture.
    if (holdStill_) {
        for (Camera* c : ActiveList<Camera>::Items()) {
            signature.AddValue(c);
            signature.AddValue(c->ProjectionMatrix(1) * c->ViewMatrix());
            signature.AddValue(c->textureSize);
        }
        const int sizes[] = {width, height, viewWidth, viewHeight, int(CurrentGraphicsQuality())};
        signature.AddValue(sizes);
        signature.AddValue(screen);
        const SkyLook& sky = CurrentSky();
        signature.Add(sky.name.data(), sky.name.size());
        const float fog[] = {sky.fogStart, sky.fogEnd, sky.storminess, sky.flash,
                             Engine::Exists() ? float(GameTime()) : 0.0f};
        signature.AddValue(fog);
        if (Light* sun = Light::Sun()) {
            const Vec3 dir = sun->Direction();
            const float light[] = {dir.x,
                                   dir.y,
                                   dir.z,
                                   sun->color.r,
                                   sun->color.g,
                                   sun->color.b,
                                   sun->intensity,
                                   sun->shadowStrength,
                                   sun->shadowDistance,
                                   float(sun->shadows)};
            signature.AddValue(light);
        }
        if (heldValid_ && signature.value == heldSignature_ && scene_.fbo) {
            stats_.heldView = true;
            stats_.viewWidth = scene_.width;
            stats_.viewHeight = scene_.height;
            ShowScenePicture(screenFbo, width, height);
            return;
        }
    }
    heldValid_ = false;

    for (Camera* c : ActiveList<Camera>::Items()) {
        if (c->targetTexture.empty()) continue;
        Vec2 size = glm::clamp(c->textureSize, Vec2(1), Vec2(4096));
        // At the size the UI showed it at (a texel a pixel), in the texture's own proportions.
        if (auto shown = shownBefore_.find(c->TextureId()); shown != shownBefore_.end())
            size *= std::clamp(std::max(shown->second.x / size.x, shown->second.y / size.y), 1.0f / 16, 1.0f);
        const int w = std::max(1, int(std::ceil(size.x))), h = std::max(1, int(std::ceil(size.y)));
        Target& t = TargetFor(c->TextureId(), w, h);
        RenderView(makeView(*c, w, h), t.fbo);
        stats_.texturePixels += int64_t(w) * h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, width, height);
    if (!screen) {
        Color fog = WeatheredSky().horizon;
        glClearColor(fog.r, fog.g, fog.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    stats_.viewWidth = viewWidth;
    stats_.viewHeight = viewHeight;
    // The screen camera's view; its labels are laid out in the window's pixels even when the
    // view is drawn smaller.
    auto screenView = [&](int w, int h) {
        View v = makeView(*screen, w, h);
        v.screen = true;
        v.window = Vec2(float(width), float(height));
        return v;
    };
    // Straight into the screen's framebuffer unless the picture is smaller or is to be kept
    // (a picture of its own is then not needed: its memory goes back).
    if (viewWidth == width && viewHeight == height && !holdStill_) {
        ReleaseTarget(scene_);
        RenderView(screenView(width, height), screenFbo);
        return;
    }
    if (scene_.width != viewWidth || scene_.height != viewHeight || !scene_.fbo)
        MakeTarget(scene_, viewWidth, viewHeight, "the 3D view's picture");
    RenderView(screenView(viewWidth, viewHeight), scene_.fbo);
    ShowScenePicture(screenFbo, width, height);
    if (holdStill_) {
        heldValid_ = true;
        heldSignature_ = signature.value;
    }
}

void GlRenderer::ShowScenePicture(GLuint screenFbo, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo);
    const bool same = scene_.width == width && scene_.height == height;
    glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    ++stats_.drawCalls;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, width, height);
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
    // A close view's shadowed ground is small: a corner of the map with texels of about
    // kShadowTexel is enough, and fewer texels are cheaper to draw and to look up.
    constexpr float kShadowTexel = 0.1f;
    const float extent = StepUp(std::max(rectHi.x - rectLo.x, rectHi.y - rectLo.y));
    shadowDrawn_ =
        std::clamp(int(std::ceil(extent / kShadowTexel / 64)) * 64, std::min(shadowSize_, 256), shadowSize_);
    const float n = float(shadowDrawn_);
    // The box in steps: a size that changes by eighths of an octave, a corner on a grid of a
    // sixteenth of it, and depths on a grid too. Shadow edges hold still as the camera moves,
    // and the still casters' depths (below) stay valid until the box takes its next step.
    Vec2 size(StepUp((rectHi.x - rectLo.x) / (1 - 2 / n)), StepUp((rectHi.y - rectLo.y) / (1 - 2 / n)));
    const Vec2 step = size / 16.0f;
    size += step;
    const Vec2 texel = size / n;
    const Vec2 origin = glm::floor(rectLo / step) * step;
    // Casters over the box, up to the highest of them towards the sun. Still ones (unmoved for
    // a while) are drawn into a layer of their own that is kept from frame to frame while the
    // box and they stay the same; the moving ones are drawn over a copy of it every frame.
    casterOrder_.clear();
    const float depthStep = StepUp(std::max(hi.z - lo.z, 1.0f)) / 16.0f;
    const float farZ = std::floor(lo.z / depthStep) * depthStep - depthStep;
    float top = hi.z;
    const float minCaster = std::max(size.x, size.y) / n;
    for (const LightBox& b : lightBoxes_) {
        if (b.hi.x < origin.x || b.lo.x > origin.x + size.x || b.hi.y < origin.y ||
            b.lo.y > origin.y + size.y || b.hi.z < farZ)
            continue;
        // A caster smaller than a texel leaves no shadow worth its draw.
        if (std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y) < minCaster) continue;
        // A moving caster only if its shadow can land on something seen (still ones regardless:
        // their layer outlives this view).
        if (!b.item->still && !shadowReachesView(*b.item)) continue;
        casterOrder_.push_back(&b);
        top = std::max(top, b.hi.z);
    }
    const float nearZ = std::ceil(top / depthStep) * depthStep + depthStep;
    const Mat4 projection =
        glm::ortho(origin.x, origin.x + size.x, origin.y, origin.y + size.y, -nearZ, -farZ);
    *lightViewProjection = projection * view;
    shadowTexelWorld_ = std::max(texel.x, texel.y);
    lightView_ = view;
    shadowRectLo_ = origin;
    shadowRectHi_ = origin + size;

    stats_.shadowCasters = int(casterOrder_.size());
    stats_.shadowMapSize = shadowDrawn_;
    BuildCasterGrid();
    // By mesh for instancing, then nearest the sun first, so that hidden depth fails early.
    // Meshes go by their GL names, given in the order they were made: an order by address
    // would change from run to run, and with it which of two surfaces at one depth shows.
    std::sort(casterOrder_.begin(), casterOrder_.end(), [](const LightBox* a, const LightBox* b) {
        if (a->item->mesh != b->item->mesh) return a->item->mesh->vao < b->item->mesh->vao;
        return a->hi.z > b->hi.z;
    });
    std::vector<const Item*> still;
    casters_.clear();
    // The layer holds while the box and the set of still casters stay the same (a still
    // caster that moves leaves the set, being no longer still).
    Fingerprint signature;
    signature.AddValue(*lightViewProjection);
    signature.AddValue(shadowDrawn_);
    for (const LightBox* b : casterOrder_) {
        if (b->item->still) {
            still.push_back(b->item);
            signature.AddValue(b->item->renderer);
        } else {
            casters_.push_back(b->item);
        }
    }

    auto begin = [&](GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, shadowDrawn_, shadowDrawn_);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Only faces turned to the sun: the light's view has no z flip, so they wind anticlockwise.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        // A lit border a texel wide: lookups beyond the map clamp to it (the mesh shader then
        // needs no test of its own for being outside).
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, shadowDrawn_ - 2, shadowDrawn_ - 2);
        glUseProgram(depthProgram_);
        Uniform(depthProgram_, "uViewProjection", *lightViewProjection);
    };
    auto end = [] {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
    };
    if (!stillLayerValid_ || signature.value != stillSignature_) {
        // All of it cleared (the scissor is not on yet): the filter of a lookup at the drawn
        // corner's edge reads a texel past it.
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        begin(stillFbo_);
        DrawItems(still, true);
        end();
        stillLayerValid_ = true;
        stillSignature_ = signature.value;
        ++stats_.shadowLayerDraws;
    }
    // Without moving casters the still layer is the map.
    lookupTexture_ = stillTexture_;
    if (casters_.empty()) return;
    lookupTexture_ = shadowTexture_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    begin(shadowFbo_);
    DrawItems(casters_, true);
    end();
}

void GlRenderer::BuildCasterGrid() {
    grid_.assign(size_t(kGrid * kGrid), GridCell{});
    const Vec2 cell = (shadowRectHi_ - shadowRectLo_) / float(kGrid);
    gridCell_ = cell;
    for (const LightBox* b : casterOrder_) {
        const int x0 = std::clamp(int((b->lo.x - shadowRectLo_.x) / cell.x), 0, kGrid - 1);
        const int x1 = std::clamp(int((b->hi.x - shadowRectLo_.x) / cell.x), 0, kGrid - 1);
        const int y0 = std::clamp(int((b->lo.y - shadowRectLo_.y) / cell.y), 0, kGrid - 1);
        const int y1 = std::clamp(int((b->hi.y - shadowRectLo_.y) / cell.y), 0, kGrid - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                GridCell& g = grid_[size_t(y * kGrid + x)];
                if (b->hi.z > g.top) {
                    g.second = g.top;
                    g.top = b->hi.z;
                    g.topItem = b->item;
                } else if (b->hi.z > g.second) {
                    g.second = b->hi.z;
                }
            }
    }
}

bool GlRenderer::CasterAbove(const Item& it, Vec3 lo, Vec3 hi) const {
    const Vec2 cell = gridCell_;
    const int x0 = std::clamp(int((lo.x - shadowRectLo_.x) / cell.x), 0, kGrid - 1);
    const int x1 = std::clamp(int((hi.x - shadowRectLo_.x) / cell.x), 0, kGrid - 1);
    const int y0 = std::clamp(int((lo.y - shadowRectLo_.y) / cell.y), 0, kGrid - 1);
    const int y1 = std::clamp(int((hi.y - shadowRectLo_.y) / cell.y), 0, kGrid - 1);
    const bool self = ShadesItself(*it.renderer);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const GridCell& g = grid_[size_t(y * kGrid + x)];
            const float top = g.topItem == &it && !self ? g.second : g.top;
            if (top > lo.z) return true;
        }
    return false;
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
        // The last float is the surface's style (surface programs read it; a round rim of water
        // adds 8).
        const bool round = r.mesh == MeshKind::Cylinder && FamilyOf(r.surface) == kSurfaceWater;
        const float style = float(StyleOf(r.surface) + (round ? 8 : 0));
        float rest[8] = {r.color.r,    r.color.g,    r.color.b,    alpha,
                         r.emissive.r, r.emissive.g, r.emissive.b, style};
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

void GlRenderer::DrawSky(const View& v, bool clouds) {
    const SkyLook sky = WeatheredSky();
    Light* sun = Light::Sun();
    const Mat4 rotation = v.projection * Mat4(glm::mat3(v.view));
    const Vec3 sunDirection = sun ? sun->Direction() : Vec3(0, -1, 0);
    const Vec3 sunColor = sun ? Rgb(sun->color) * sky.sunScale : Vec3(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const GLuint program = clouds ? cloudSkyProgram_ : skyProgram_;
    glUseProgram(program);
    Uniform(program, "uViewRotationProjection", rotation);
    Uniform(program, "uZenith", Rgb(sky.zenith));
    Uniform(program, "uHorizon", Rgb(sky.horizon));
    Uniform(program, "uGround", Rgb(sky.ground));
    Uniform(program, "uSunDirection", sunDirection);
    Uniform(program, "uSunColor", sunColor);
    if (clouds) {
        // A cloud's top is lit by the sky and the sun (as a face turned up would be).
        const float up = sun ? std::max(-sunDirection.y, 0.0f) * sun->intensity : 0.0f;
        Uniform(program, "uCloudLight", Rgb(sky.ambient) * 1.1f + sunColor * (0.55f + 0.45f * up));
        glUniform1i(glGetUniformLocation(program, "uNoise"), 1);
        glUniform1f(glGetUniformLocation(program, "uTime"), Engine::Exists() ? float(GameTime()) : 0.0f);
        glUniform1f(glGetUniformLocation(program, "uStorminess"), sky.storminess);
        glUniform1f(glGetUniformLocation(program, "uFlash"), sky.flash);
    }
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
    const SkyLook sky = WeatheredSky();
    Light* sun = Light::Sun();
    ShadowMode mode = sun ? sun->shadows : ShadowMode::None;
    if (!v.screen) mode = ShadowMode::None;  // texture cameras (the minimap) go without shadows
    Mat4 lightViewProjection(1);
    if (mode != ShadowMode::None) {
        RenderShadowMap(v, *sun, &lightViewProjection);
        if (casterOrder_.empty()) mode = ShadowMode::None;  // nothing to shade anything
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, v.width, v.height);
    glDepthMask(GL_TRUE);
    // A perspective view is cleared to the horizon's colour and gets the dome over it above the
    // horizon (see BuildDome). A view without perspective looks along one direction everywhere:
    // its sky is one colour, a clear.
    const bool perspective = v.projection[3][3] == 0;
    const Vec3 clear = perspective ? Rgb(sky.horizon) : SkyColor(sky, v.forward);
    glClearColor(clear.x, clear.y, clear.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Pixels per world unit at unit depth (perspective) or anywhere (orthographic): objects
    // whose bounding sphere would be under kMinPixels pixels across are left out (at that size
    // the object itself is a pixel or two, or less).
    constexpr float kMinPixels = 4.0f;
    const float pixelScale = v.projection[1][1] * 0.5f * float(v.height);
    Frustum frustum = Frustum::FromMatrix(v.viewProjection);
    // What each opaque object is drawn with: the shadow lookups where shadows can fall on it,
    // fog where it reaches past the fog's start (both cost every pixel they are on). Objects
    // and ground (planes, terrain) apart: the ground is drawn after everything that stands on
    // it, since that hides much of it.
    const uint32_t allowed = CurrentQualityProfile().meshFeatures | kMeshShadows;
    const bool fogAllowed = (allowed & kMeshFog) != 0;
    const bool surfacesAllowed = (allowed & kMeshSurfaces) != 0;
    for (auto& list : objectLists_) list.clear();
    for (auto& list : groundLists_) list.clear();
    std::vector<const Item*> transparent;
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
        if (v.screen) screenObjects_.push_back(it.renderer);
        if (it.renderer->transparency > 0 || it.renderer->color.a < 1) {
            transparent.push_back(&it);
            continue;
        }
        uint32_t features = fogAllowed && depth + it.radius > sky.fogStart ? uint32_t(kMeshFog) : 0u;
        // Shadows fall only inside the map's box across the sun's rays, and are drawn only up to
        // the shadow distance: what lies wholly beyond it skips the map's lookups, as does what
        // has no caster above it towards the sun.
        if (mode != ShadowMode::None) {
            Vec3 lo, hi;
            TransformBox(lightView_, it.boundsMin, it.boundsMax, &lo, &hi);
            if (hi.x >= shadowRectLo_.x && lo.x <= shadowRectHi_.x && hi.y >= shadowRectLo_.y &&
                lo.y <= shadowRectHi_.y && shadowSlice_.BoxVisible(it.boundsMin, it.boundsMax) &&
                CasterAbove(it, lo, hi))
                features |= kMeshShadows;
        }
        const bool ground = it.renderer->mesh == MeshKind::Plane || it.renderer->mesh == MeshKind::Terrain;
        features |= FamilyFor(*it.renderer, surfacesAllowed) << kFamilyShift;
        (ground ? groundLists_ : objectLists_)[features].push_back(&it);
    }
    // Each list by mesh for instancing, then near to far, so that hidden fragments fail the
    // depth test early.
    auto depth = [&](const Item* it) { return glm::dot(it->centre - v.position, v.forward) - it->radius; };
    auto order = [&](const Item* a, const Item* b) {
        if (a->mesh != b->mesh) return a->mesh->vao < b->mesh->vao;
        return depth(a) < depth(b);
    };
    for (auto* lists : {&objectLists_, &groundLists_})
        for (auto& list : *lists) std::sort(list.begin(), list.end(), order);
    std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
        return glm::dot(a->centre - v.position, v.forward) > glm::dot(b->centre - v.position, v.forward);
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips z (see Camera::ViewMatrix), which turns outward faces clockwise on screen.
    glFrontFace(GL_CW);
    // From the light's clip space to the shadow map's texture space: the corner drawn.
    const float extent = shadowSize_ > 0 ? float(shadowDrawn_) / float(shadowSize_) : 1.0f;
    const Mat4 bias = glm::scale(Mat4(1), Vec3(extent, extent, 1)) * glm::translate(Mat4(1), Vec3(0.5f)) *
                      glm::scale(Mat4(1), Vec3(0.5f));
    const float time = Engine::Exists() ? float(GameTime()) : 0.0f;
    auto useMeshProgram = [&](uint32_t features) {
        const GLuint program = MeshProgram(features);
        glUseProgram(program);
        if (!program) return false;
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
        if (features >> kFamilyShift) {
            glUniform1i(glGetUniformLocation(program, "uNoise"), 1);
            glUniform1i(glGetUniformLocation(program, "uFacade"), 2);
            glUniform1f(glGetUniformLocation(program, "uTime"), time);
            glUniform1f(glGetUniformLocation(program, "uStorminess"), sky.storminess);
            Uniform(program, "uZenith", Rgb(sky.zenith));
            Uniform(program, "uHorizon", Rgb(sky.horizon));
        }
        return true;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noiseTexture_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D_ARRAY, facadeTexture_);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    if (mode != ShadowMode::None) {
        glActiveTexture(GL_TEXTURE0);
        const GLint filter = mode == ShadowMode::Hard ? GL_NEAREST : GL_LINEAR;
        if (filter != shadowFilter_) {
            for (GLuint texture : {shadowTexture_, stillTexture_}) {
                glBindTexture(GL_TEXTURE_2D, texture);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            }
            shadowFilter_ = filter;
        }
        glBindTexture(GL_TEXTURE_2D, lookupTexture_);
    }
    // Near things first: those without fog, then the fogged ones.
    for (auto* lists : {&objectLists_, &groundLists_})
        for (uint32_t fog : {0u, uint32_t(kMeshFog)})
            for (uint32_t family = 0; family < 4; ++family)
                for (uint32_t shadows : {0u, uint32_t(kMeshShadows)}) {
                    const uint32_t key = fog | shadows | (family << kFamilyShift);
                    if (!(*lists)[key].empty() && useMeshProgram(key)) DrawItems((*lists)[key]);
                }
    if (perspective) DrawSky(v, surfacesAllowed);

    if (!transparent.empty() && useMeshProgram(fogAllowed ? uint32_t(kMeshFog) : 0u)) {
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
