#include "render/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/Log.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/GlShaders.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "scene/Object.h"

namespace sky {

using namespace gl;

namespace {

void SetInstanceAttributes(size_t firstInstance) {
    const GLsizei stride = GLsizei(sizeof(float) * 24);
    const char* base = reinterpret_cast<const char*>(firstInstance * stride);
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(GLuint(2 + i));
        glVertexAttribPointer(GLuint(2 + i), 4, GL_FLOAT, GL_FALSE, stride, base + i * 16);
        glVertexAttribDivisor(GLuint(2 + i), 1);
    }
}

void Uniform(GLuint program, const char* name, Vec3 v) {
    glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}
void Uniform(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    for (auto& [shape, mesh] : meshes_) Release(*mesh);
    for (auto& [owner, t] : terrains_) Release(t.mesh);
    for (auto& [id, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    for (GLuint p : {meshProgram_, depthProgram_, skyProgram_, particleProgram_, textProgram_})
        if (p) glDeleteProgram(p);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
}

bool GlRenderer::Init(std::string* error) {
    meshProgram_ = BuildProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    depthProgram_ = BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    skyProgram_ = BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    particleProgram_ = BuildProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    textProgram_ = BuildProgram("world text", shaders::kTextVertex, shaders::kTextFragment);
    if (!meshProgram_ || !depthProgram_ || !skyProgram_ || !particleProgram_ || !textProgram_) {
        if (error) *error = "the renderer's shaders do not build (see the log)";
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);

    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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
    if (!font_.Load(SKY_FONT_DIR "/DejaVuSans.ttf")) LogWarning("world text is not drawn without a font");
    return true;
}

GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
    GpuMesh m;
    m.count = GLsizei(data.VertexCount());
    m.centre = (data.min + data.max) * 0.5f;
    m.radius = glm::length(data.max - data.min) * 0.5f;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindVertexArray(0);
    return m;
}

void GlRenderer::Release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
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
    items_.clear();
    for (MeshRenderer* r : ActiveList<MeshRenderer>::Items()) {
        if (r->transparency >= 1) continue;
        const GpuMesh* mesh = MeshFor(*r);
        Mat4 model = r->GetTransform().LocalToWorld() * glm::scale(Mat4(1), r->MeshScale());
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        items_.push_back({mesh, model, Vec3(model * Vec4(mesh->centre, 1)), mesh->radius * scale, r});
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
        RenderView(makeView(*c, width, height), screenFbo);
        return;
    }
    Color fog = CurrentSky().horizon;
    glClearColor(fog.r, fog.g, fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::RenderShadowMap(const View& v, const Light& sun, Mat4* lightViewProjection) {
    // Fit the light's box around the part of the view within the shadow distance.
    Mat4 inverse = glm::inverse(v.viewProjection);
    float farDepth = 1;
    {
        // Depth in clip space of the shadow distance along the view direction.
        Vec4 p = v.viewProjection * Vec4(v.position + v.forward * sun.shadowDistance, 1);
        if (p.w > 0) farDepth = std::clamp(p.z / p.w, -1.0f, 1.0f);
    }
    Vec3 corners[8];
    Vec3 centre(0);
    for (int i = 0; i < 8; ++i) {
        Vec4 p = inverse * Vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? farDepth : -1, 1);
        corners[i] = Vec3(p) / p.w;
        centre += corners[i] / 8.0f;
    }
    float radius = 1;
    for (Vec3 c : corners) radius = std::max(radius, glm::length(c - centre));
    shadowTexelWorld_ = 2 * radius / float(shadowSize_);
    Vec3 dir = sun.Direction();
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    Mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f);
    // Snap to whole texels so that shadows do not shimmer as the camera moves.
    Vec4 origin = projection * view * Vec4(0, 0, 0, 1);
    Vec2 texels = Vec2(origin) * (float(shadowSize_) / 2);
    Vec2 delta = (glm::round(texels) - texels) * (2.0f / float(shadowSize_));
    projection[3][0] += delta.x;
    projection[3][1] += delta.y;
    *lightViewProjection = projection * view;

    Frustum frustum = Frustum::FromMatrix(*lightViewProjection);
    std::vector<const Item*> casters;
    for (const Item& it : items_)
        if (it.renderer->castShadows && it.renderer->transparency < 0.5f &&
            frustum.SphereVisible(it.centre, it.radius))
            casters.push_back(&it);
    std::sort(casters.begin(), casters.end(), [](const Item* a, const Item* b) { return a->mesh < b->mesh; });

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Only faces turned to the sun: the light's view has no z flip, so they wind anticlockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram_);
    Uniform(depthProgram_, "uViewProjection", *lightViewProjection);
    DrawItems(casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::DrawItems(const std::vector<const Item*>& items) {
    if (items.empty()) return;
    instances_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = *items[i];
        Instance& in = instances_[i];
        std::memcpy(in.model, glm::value_ptr(it.model), sizeof in.model);
        const MeshRenderer& r = *it.renderer;
        float alpha = std::clamp(r.color.a * (1 - r.transparency), 0.0f, 1.0f);
        float color[4] = {r.color.r, r.color.g, r.color.b, alpha};
        float emissive[4] = {r.emissive.r, r.emissive.g, r.emissive.b, 0};
        std::memcpy(in.color, color, sizeof color);
        std::memcpy(in.emissive, emissive, sizeof emissive);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = instances_.size() * sizeof(Instance);
    // A fresh store every time, so the driver need not wait for the draws of the last upload.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        while (end < items.size() && items[end]->mesh == items[start]->mesh) ++end;
        const GpuMesh* mesh = items[start]->mesh;
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        SetInstanceAttributes(start);
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh->count, GLsizei(end - start));
        ++stats_.drawCalls;
        start = end;
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawSky(const View& v) {
    const SkyLook& sky = CurrentSky();
    Light* sun = Light::Sun();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    Uniform(skyProgram_, "uInverseViewProjection", glm::inverse(v.viewProjection));
    Uniform(skyProgram_, "uZenith", Rgb(sky.zenith));
    Uniform(skyProgram_, "uHorizon", Rgb(sky.horizon));
    Uniform(skyProgram_, "uGround", Rgb(sky.ground));
    Uniform(skyProgram_, "uSunDirection", sun ? sun->Direction() : Vec3(0, -1, 0));
    Uniform(skyProgram_, "uSunColor", sun ? Rgb(sun->color) * sky.sunScale : Vec3(0));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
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
    if (mode != ShadowMode::None) RenderShadowMap(v, *sun, &lightViewProjection);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, v.width, v.height);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    Frustum frustum = Frustum::FromMatrix(v.viewProjection);
    std::vector<const Item*> opaque, transparent;
    for (const Item& it : items_) {
        if (!frustum.SphereVisible(it.centre, it.radius)) {
            ++stats_.objectsCulled;
            continue;
        }
        ++stats_.objectsDrawn;
        bool seeThrough = it.renderer->transparency > 0 || it.renderer->color.a < 1;
        (seeThrough ? transparent : opaque).push_back(&it);
    }
    // By mesh for instancing, then near to far so that hidden fragments fail the depth test
    // early; ground (planes, terrain) last, since what stands on it hides much of it.
    auto depth = [&](const Item* it) { return glm::dot(it->centre - v.position, v.forward) - it->radius; };
    auto ground = [](const Item* it) {
        return it->renderer->mesh == MeshKind::Plane || it->renderer->mesh == MeshKind::Terrain;
    };
    std::sort(opaque.begin(), opaque.end(), [&](const Item* a, const Item* b) {
        if (ground(a) != ground(b)) return ground(b);
        if (a->mesh != b->mesh) return a->mesh < b->mesh;
        return depth(a) < depth(b);
    });
    std::sort(transparent.begin(), transparent.end(), [&](const Item* a, const Item* b) {
        return glm::dot(a->centre - v.position, v.forward) > glm::dot(b->centre - v.position, v.forward);
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips z (see Camera::ViewMatrix), which turns outward faces clockwise on screen.
    glFrontFace(GL_CW);
    glUseProgram(meshProgram_);
    Uniform(meshProgram_, "uViewProjection", v.viewProjection);
    Uniform(meshProgram_, "uLightViewProjection", lightViewProjection);
    Uniform(meshProgram_, "uSunDirection", sun ? sun->Direction() : Vec3(0, -1, 0));
    Uniform(meshProgram_, "uSunColor", sun ? Rgb(sun->color) * sun->intensity * sky.sunScale : Vec3(0));
    Uniform(meshProgram_, "uAmbient", Rgb(sky.ambient));
    Uniform(meshProgram_, "uCameraPosition", v.position);
    Uniform(meshProgram_, "uFogColor", Rgb(sky.fog));
    glUniform2f(glGetUniformLocation(meshProgram_, "uFog"), sky.fogStart, sky.fogEnd);
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowMode"), int(mode));
    glUniform1f(glGetUniformLocation(meshProgram_, "uShadowStrength"),
                sun ? std::clamp(sun->shadowStrength, 0.0f, 1.0f) : 0);
    glUniform1f(glGetUniformLocation(meshProgram_, "uShadowTexel"), 1.0f / float(shadowSize_));
    glUniform1f(glGetUniformLocation(meshProgram_, "uNormalBias"),
                mode == ShadowMode::None ? 0.0f : shadowTexelWorld_ * 1.5f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    GLint filter = mode == ShadowMode::Hard ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowMap"), 0);
    glDisable(GL_BLEND);
    DrawItems(opaque);
    DrawSky(v);

    if (!transparent.empty()) {
        glUseProgram(meshProgram_);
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
