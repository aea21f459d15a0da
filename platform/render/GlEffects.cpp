// Particles and world text: camera-facing quads drawn after the meshes.

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "GlRenderer.h"
#include "render/ActiveList.h"
#include "render/ParticleEmitter.h"
#include "render/WorldText.h"
#include "scene/Object.h"

namespace sky {

using namespace gl;

namespace {

struct ParticleVertex {
    float corner[2];
    float centreWidth[4];
    float color[4];
    float heightUpright[2];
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
    static const float kCorners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                         {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
    std::vector<ParticleVertex> glow, cover;
    for (ParticleEmitter* e : emitters) {
        const ParticleLook& look = LookOf(e->preset);
        auto& out = look.additive ? glow : cover;
        bool upright = look.stretch > 2;
        for (const Particle& p : e->Particles()) {
            float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
            float width = (look.startSize + (look.endSize - look.startSize) * t) * p.size;
            Color c{look.startColor.r + (look.endColor.r - look.startColor.r) * t,
                    look.startColor.g + (look.endColor.g - look.startColor.g) * t,
                    look.startColor.b + (look.endColor.b - look.startColor.b) * t,
                    look.startColor.a + (look.endColor.a - look.startColor.a) * t};
            for (auto& corner : kCorners)
                out.push_back({{corner[0], corner[1]},
                               {p.position.x, p.position.y, p.position.z, width},
                               {c.r, c.g, c.b, c.a},
                               {width * look.stretch, upright ? 1.0f : 0.0f}});
        }
    }
    if (glow.empty() && cover.empty()) return;
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(v.viewProjection));
    glUniform3f(glGetUniformLocation(particleProgram_, "uCameraRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(particleProgram_, "uCameraUp"), up.x, up.y, up.z);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const GLsizei stride = sizeof(ParticleVertex);
    for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(40));
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (auto* list : {&cover, &glow}) {
        if (list->empty()) continue;
        if (list == &glow)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(ParticleVertex)), list->data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(list->size()));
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
