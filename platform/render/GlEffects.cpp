// Particles and world text: camera-facing quads drawn after the meshes (signs in the world,
// labels laid out on the screen).

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "GlRenderer.h"
#include "loop/Engine.h"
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
    auto& texts = ActiveList<WorldText>::Items();
    if (texts.empty() || !font_.Loaded()) return;
    std::vector<TextVertex> normal, onTop;
    std::vector<GlyphQuad> quads;
    std::vector<std::pair<size_t, float>> lines;
    // Signs: lettering in world units where it stands, facing the viewer.
    Vec3 right = CameraAxis(v.view, 0), up = CameraAxis(v.view, 1);
    for (WorldText* sign : texts) {
        if (!sign->sign || sign->text.empty() || sign->size <= 0) continue;
        quads.clear();
        lines.clear();
        float px = sign->size / font_.LineHeight(1);
        font_.Layout(sign->text, px, &quads, &lines);
        Vec3 anchor = sign->GetTransform().Position() + sign->offset;
        float height = font_.LineHeight(px) * float(lines.size());
        auto& out = sign->drawOnTop ? onTop : normal;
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
                                   {sign->color.r, sign->color.g, sign->color.b, sign->color.a}});
            }
        }
    }
    // Labels: laid out on the screen (see PlaceLabels), drawn in clip space at their anchor's
    // depth, each over a dark edge of eight shifted copies.
    std::vector<TextVertex> labelNormal, labelOnTop;
    if (v.screen) {
        LabelFrame frame;
        frame.view = v.view;
        frame.projection = v.projection;
        frame.cameraPosition = v.position;
        // The window's pixels, also when the view is drawn smaller (a render scale): clip space
        // is the same either way.
        frame.window = v.window;
        frame.cover = LabelCoverFor(frame.window);
        frame.measure = [this](const std::string& text, float lineHeight) {
            return font_.Measure(text, lineHeight / font_.LineHeight(1));
        };
        frame.seconds = Engine::Exists() ? Engine::Get().UnscaledDeltaTime() : 0.0f;
        const Vec2 toClip(2.0f / frame.window.x, -2.0f / frame.window.y);
        for (const PlacedLabel& placed : PlaceLabels(texts, frame)) {
            const WorldText& label = *placed.label;
            if (placed.alpha <= 0) continue;
            quads.clear();
            lines.clear();
            const float px = placed.lineHeight / font_.LineHeight(1);
            font_.Layout(label.text, px, &quads, &lines);
            const float height = font_.LineHeight(px) * float(lines.size());
            const Vec2 centre = glm::round(placed.centre);
            const float edge = LabelOutlineWidth(placed.lineHeight);
            auto& out = label.drawOnTop ? labelOnTop : labelNormal;
            auto emit = [&](Vec2 shift, const Color& c, float alpha) {
                size_t q = 0;
                for (size_t line = 0; line < lines.size(); ++line) {
                    const Vec2 origin = centre + shift + Vec2(-lines[line].second / 2, -height / 2);
                    for (; q < lines[line].first; ++q) {
                        const GlyphQuad& g = quads[q];
                        const Vec2 p[4] = {origin + g.min, origin + Vec2(g.max.x, g.min.y), origin + g.max,
                                           origin + Vec2(g.min.x, g.max.y)};
                        const Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                        for (int k : {0, 1, 2, 0, 2, 3}) {
                            const Vec2 clip = p[k] * toClip + Vec2(-1, 1);
                            out.push_back(
                                {{clip.x, clip.y, placed.depth}, {uv[k].x, uv[k].y}, {c.r, c.g, c.b, alpha}});
                        }
                    }
                }
            };
            static const Vec2 kAround[8] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                            {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
            for (const Vec2& d : kAround) emit(d * edge, label.outline, label.outline.a * placed.alpha);
            emit(Vec2(0), label.color, placed.alpha);
        }
    }
    if (normal.empty() && onTop.empty() && labelNormal.empty() && labelOnTop.empty()) return;
    glUseProgram(textProgram_);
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
    const Mat4 identity(1);
    struct Batch {
        std::vector<TextVertex>* vertices;
        bool onTop;
        const Mat4* toClip;
    };
    const Batch batches[] = {{&normal, false, &v.viewProjection},
                             {&onTop, true, &v.viewProjection},
                             {&labelNormal, false, &identity},
                             {&labelOnTop, true, &identity}};
    for (const Batch& b : batches) {
        if (b.vertices->empty()) continue;
        if (b.onTop)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
        glUniformMatrix4fv(glGetUniformLocation(textProgram_, "uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(*b.toClip));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertices->size() * sizeof(TextVertex)), b.vertices->data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(b.vertices->size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace sky
