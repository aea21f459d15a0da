// Particles and world text: camera-facing quads drawn after the meshes.

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "GlRenderer.h"
#include "render/ActiveList.h"
#include "render/ParticleEmitter.h"
#include "render/WorldText.h"
#include "scene/Object.h"

namespace sky {

using namespace gl;

namespace {

// One particle as the GPU draws it: an instance of a six-corner quad.
struct ParticleInstance {
    float centreWidth[4];
    float color[4];
    float axisLength[4];  ///< a streak's direction and length; zero direction: a billboard of that height
    float shapeSeed[2];
};

struct TextVertex {
    float position[3];
    float uv[2];
    float color[4];
};

Vec3 CameraAxis(const Mat4& view, int row) {
    // Rows of the view's rotation are the camera's axes in world space (z flipped by the view).
    return glm::normalize(Vec3(view[0][row], view[1][row], view[2][row]));
}

}  // namespace

void GlRenderer::DrawParticles(const View& v) {
    auto& emitters = ActiveList<ParticleEmitter>::Items();
    if (emitters.empty()) return;
    Vec3 right = CameraAxis(v.view, 0), up = CameraAxis(v.view, 1);
    std::vector<ParticleInstance> glow, cover;
    // Puffs that cover what is behind them are drawn far to near, so a column of smoke shows
    // its near side in front of its far side.
    struct Puff {
        float distance;
        const Particle* particle;
        const ParticleLook* look;
        Vec3 wind;
    };
    std::vector<Puff> puffs;
    auto add = [&](std::vector<ParticleInstance>& out, const Particle& p, const ParticleLook& look, Vec3 wind) {
        float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        float width = (look.startSize + (look.endSize - look.startSize) * t) * p.size;
        // Fragments stay solid until late in their life, then fade.
        const float fade = look.shape == ParticleShape::Chunk ? std::clamp((t - 0.7f) / 0.3f, 0.0f, 1.0f) : t;
        Color c{look.startColor.r + (look.endColor.r - look.startColor.r) * t,
                look.startColor.g + (look.endColor.g - look.startColor.g) * t,
                look.startColor.b + (look.endColor.b - look.startColor.b) * t,
                look.startColor.a + (look.endColor.a - look.startColor.a) * fade};
        Vec3 axis(0);
        float length = width * look.stretch;
        if (look.shape == ParticleShape::Streak || look.shape == ParticleShape::Bolt) {
            axis = p.axis;
            if (glm::dot(axis, axis) < 1e-8f) axis = p.velocity + wind;
            const float speed = glm::length(axis);
            axis = speed > 1e-4f ? axis / speed : Vec3(0, 1, 0);
            if (p.length > 0) length = p.length;
        }
        out.push_back({{p.position.x, p.position.y, p.position.z, width},
                       {c.r, c.g, c.b, c.a},
                       {axis.x, axis.y, axis.z, length},
                       {float(int(look.shape)), p.seed}});
    };
    for (ParticleEmitter* e : emitters) {
        const ParticleLook& look = LookOf(e->preset);
        const bool sorted = !look.additive && look.shape != ParticleShape::Streak;
        for (const Particle& p : e->Particles()) {
            if (sorted)
                puffs.push_back({glm::distance(p.position, v.position), &p, &look, e->wind});
            else
                add(look.additive ? glow : cover, p, look, e->wind);
        }
        const ParticleLook& splash = LookOf(ParticlePreset::Splash);
        for (const Particle& p : e->Splashes())
            puffs.push_back({glm::distance(p.position, v.position), &p, &splash, e->wind});
    }
    std::sort(puffs.begin(), puffs.end(), [](const Puff& a, const Puff& b) { return a.distance > b.distance; });
    for (const Puff& puff : puffs) add(cover, *puff.particle, *puff.look, puff.wind);
    if (glow.empty() && cover.empty()) return;
    if (!particleVao_) {
        glGenVertexArrays(1, &particleVao_);
        glGenBuffers(1, &particleVbo_);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        const GLsizei stride = sizeof(ParticleInstance);
        const struct {
            GLuint location;
            GLint size;
            size_t offset;
        } kAttributes[] = {{0, 4, offsetof(ParticleInstance, centreWidth)},
                           {1, 4, offsetof(ParticleInstance, color)},
                           {2, 4, offsetof(ParticleInstance, axisLength)},
                           {3, 2, offsetof(ParticleInstance, shapeSeed)}};
        for (const auto& a : kAttributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(a.offset));
            glVertexAttribDivisor(a.location, 1);
        }
    }
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(v.viewProjection));
    glUniform3f(glGetUniformLocation(particleProgram_, "uCameraRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(particleProgram_, "uCameraUp"), up.x, up.y, up.z);
    glUniform3f(glGetUniformLocation(particleProgram_, "uCameraPosition"), v.position.x, v.position.y,
                v.position.z);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (auto* list : {&cover, &glow}) {
        if (list->empty()) continue;
        if (list == &glow)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(ParticleInstance)), list->data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(list->size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::DrawWorldText(const View& v) {
    auto& labels = ActiveList<WorldText>::Items();
    if (labels.empty() || !font_.Loaded()) return;
    Vec3 right = CameraAxis(v.view, 0), up = CameraAxis(v.view, 1);
    std::vector<TextVertex> normal, onTop;
    std::vector<GlyphQuad> quads;
    std::vector<std::pair<size_t, float>> lines;
    for (WorldText* label : labels) {
        if (label->text.empty() || label->size <= 0) continue;
        quads.clear();
        lines.clear();
        float px = label->size / font_.LineHeight(1);
        font_.Layout(label->text, px, &quads, &lines);
        Vec3 anchor = label->GetTransform().Position() + label->offset;
        float height = font_.LineHeight(px) * float(lines.size());
        auto& out = label->drawOnTop ? onTop : normal;
        size_t q = 0;
        for (size_t line = 0; line < lines.size(); ++line) {
            float shift = -lines[line].second / 2;  // centred on the anchor
            for (; q < lines[line].first; ++q) {
                const GlyphQuad& g = quads[q];
                auto at = [&](float x, float y) {
                    return anchor + right * (x + shift) + up * (height / 2 - y);
                };
                Vec3 p[4] = {at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y),
                             at(g.min.x, g.max.y)};
                Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                for (int k : {0, 1, 2, 0, 2, 3})
                    out.push_back({{p[k].x, p[k].y, p[k].z},
                                   {uv[k].x, uv[k].y},
                                   {label->color.r, label->color.g, label->color.b, label->color.a}});
            }
        }
    }
    if (normal.empty() && onTop.empty()) return;
    glUseProgram(textProgram_);
    glUniformMatrix4fv(glGetUniformLocation(textProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(v.viewProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_.Texture());
    glUniform1i(glGetUniformLocation(textProgram_, "uAtlas"), 0);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
    const GLsizei stride = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(20));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto* list : {&normal, &onTop}) {
        if (list->empty()) continue;
        if (list == &onTop)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(TextVertex)), list->data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(list->size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace sky
