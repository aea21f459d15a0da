// Particles and world text: camera-facing quads drawn after the meshes (signs in the world,
// labels laid out on the screen).

#include <algorithm>
#include <cstddef>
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

// One particle as the GPU draws it: an instance of a six-corner quad.
struct ParticleInstance {
    // World-space centre in xyz and the quad's width in w. The struct is copied byte for byte into
    // the vertex buffer, so a changed field needs its entry in kAttributes changed too.
    float centreWidth[4];
    float color[4];
    float axisLength[4];  ///< a streak's direction and length; zero direction: a billboard of that height
    // The shape's enum value as a float, then the particle's own seed.
    float shapeSeed[2];
};

// One corner of a glyph: signs store world positions, labels store clip-space ones, and the
// batch's matrix makes up the difference. Nine tightly packed floats; DrawWorldText has the byte
// offsets 12 and 20 written out, so they must follow any change here.
struct TextVertex {
    float position[3];
    float uv[2];
    float color[4];
};

// Row 0 gives the camera's right and row 1 its up. glm indexes columns first, so a row is gathered
// across three columns.
Vec3 CameraAxis(const Mat4& view, int row) {
    // Rows of the view's rotation are the camera's axes in world space (z flipped by the view).
    return glm::normalize(Vec3(view[0][row], view[1][row], view[2][row]));
}

}  // namespace

// Sorts particles into glow (additive), puffs (ordered by distance) and rain, then draws at most
// two instanced batches. Runs after the meshes of RenderView, whose depth buffer hides particles
// behind them; blending stays on for the caller to switch off.
void GlRenderer::DrawParticles(const View& v) {
    auto& emitters = ActiveList<ParticleEmitter>::Items();
    if (emitters.empty()) return;
    Vec3 right = CameraAxis(v.view, 0), up = CameraAxis(v.view, 1);
    std::vector<ParticleInstance> glow, cover;
    // What covers what is behind it (smoke, spray, falling water, debris) is drawn far to
    // near, so a column of smoke shows its near side in front of its far side and a stream
    // in front of the smoke shows.
    struct Puff {
        float distance;
        // Points into the emitter's own list, as look points to what LookOf returned: both must
        // stay in place until the sorted puffs are turned into instances.
        const Particle* particle;
        const ParticleLook* look;
        Vec3 wind;
    };
    std::vector<Puff> puffs;
    auto add = [&](std::vector<ParticleInstance>& out, const Particle& p, const ParticleLook& look,
                   Vec3 wind) {
        // Share of life spent, held at 1 once the age passes the life. With age 1 of 4, t is 0.25,
        // and a size going from 1 to 3 is 1.5 before the particle's own factor.
        float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        float width = (look.startSize + (look.endSize - look.startSize) * t) * p.size;
        // Fragments stay solid until late in their life, then fade.
        const float fade = look.shape == ParticleShape::Chunk ? std::clamp((t - 0.7f) / 0.3f, 0.0f, 1.0f) : t;
        // Colour follows t while alpha follows fade: a Chunk at t = 0.7 still has its start alpha,
        // and at 0.85 it is halfway to the end alpha.
        Color c{look.startColor.r + (look.endColor.r - look.startColor.r) * t,
                look.startColor.g + (look.endColor.g - look.startColor.g) * t,
                look.startColor.b + (look.endColor.b - look.startColor.b) * t,
                look.startColor.a + (look.endColor.a - look.startColor.a) * fade};
        Vec3 axis(0);
        float length = width * look.stretch;
        if (look.shape == ParticleShape::Streak || look.shape == ParticleShape::Bolt) {
            axis = p.axis;
            // A streak without a direction of its own lies along its motion, wind included. The
            // limit is on the squared length, so 1e-8 means a length of 1e-4.
            if (glm::dot(axis, axis) < 1e-8f) axis = p.velocity + wind;
            const float speed = glm::length(axis);
            // Dividing by a length near zero would give a useless direction, so a particle at rest
            // points straight up.
            axis = speed > 1e-4f ? axis / speed : Vec3(0, 1, 0);
            if (p.length > 0) length = p.length;
        }
        out.push_back({{p.position.x, p.position.y, p.position.z, width},
                       {c.r, c.g, c.b, c.a},
                       {axis.x, axis.y, axis.z, length},
                       {float(int(look.shape)), p.seed}});
    };
    // Rain all around the view goes over them last: most of it is nearer than anything.
    std::vector<ParticleInstance> rain;
    // The additive test comes first, so glowing particles of an emitter around the view land in
    // glow, not in rain. Glow needs no sorting: sums come out the same in any order.
    for (ParticleEmitter* e : emitters) {
        const ParticleLook& look = LookOf(e->preset);
        for (const Particle& p : e->Particles()) {
            if (look.additive)
                add(glow, p, look, e->wind);
            else if (e->aroundView)
                add(rain, p, look, e->wind);
            else
                puffs.push_back({glm::distance(p.position, v.position), &p, &look, e->wind});
        }
        // Splashes are sorted among the puffs whatever list their emitter's own particles went to.
        const ParticleLook& splash = LookOf(ParticlePreset::Splash);
        for (const Particle& p : e->Splashes())
            puffs.push_back({glm::distance(p.position, v.position), &p, &splash, e->wind});
    }
    std::sort(puffs.begin(), puffs.end(),
              [](const Puff& a, const Puff& b) { return a.distance > b.distance; });
    for (const Puff& puff : puffs) add(cover, *puff.particle, *puff.look, puff.wind);
    // Appended after the sort, so rain keeps its place at the end and still shares the draw call
    // of cover.
    cover.insert(cover.end(), rain.begin(), rain.end());
    if (glow.empty() && cover.empty()) return;
    // Made at the first draw that has particles. The vertex array remembers the buffer and layout,
    // and refilling the same buffer later leaves both valid.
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
            // Steps once per instance, so the six vertices of a quad read the same data and the
            // vertex shader has to tell the corners apart itself.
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
    // Binding the vertex array does not bring back the GL_ARRAY_BUFFER binding, which glBufferData
    // below writes through.
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Particles are tested against the meshes' depth but write none, so a translucent quad cannot
    // cut out what is drawn after it.
    glDepthMask(GL_FALSE);
    // Cover goes first so that glow adds its light on top instead of being dimmed by smoke. The
    // glow blend leaves the target's alpha as it was.
    for (auto* list : {&cover, &glow}) {
        if (list->empty()) continue;
        if (list == &glow)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Both lists use one buffer in turn; giving it a whole new store each time keeps the first
        // draw's data intact.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(ParticleInstance)), list->data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(list->size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Builds triangles on the CPU into four lists, signs and labels each with and without depth test,
// then draws them from one buffer with the font's atlas.
void GlRenderer::DrawWorldText(const View& v) {
    auto& texts = ActiveList<WorldText>::Items();
    if (texts.empty() || !font_.Loaded()) return;
    std::vector<TextVertex> normal, onTop;
    std::vector<GlyphQuad> quads;
    // For each line, the index just past its last quad and its width, as the loops below read
    // them.
    std::vector<std::pair<size_t, float>> lines;
    // Signs: lettering in world units where it stands, facing the viewer.
    Vec3 right = CameraAxis(v.view, 0), up = CameraAxis(v.view, 1);
    for (WorldText* sign : texts) {
        if (!sign->sign || sign->text.empty() || sign->size <= 0) continue;
        quads.clear();
        lines.clear();
        // Scale at which a line comes out sign->size world units tall, given that LineHeight grows
        // in proportion: with LineHeight(1) = 1.25 and size 0.5, px is 0.4.
        float px = sign->size / font_.LineHeight(1);
        font_.Layout(sign->text, px, &quads, &lines);
        Vec3 anchor = sign->GetTransform().Position() + sign->offset;
        float height = font_.LineHeight(px) * float(lines.size());
        auto& out = sign->drawOnTop ? onTop : normal;
        // Runs on through the lines without a reset, since each line stores where its quads end,
        // not how many it has.
        size_t q = 0;
        for (size_t line = 0; line < lines.size(); ++line) {
            float shift = -lines[line].second / 2;  // centred on the anchor
            for (; q < lines[line].first; ++q) {
                const GlyphQuad& g = quads[q];
                // Layout's y counts down from the top of the text, hence the subtraction: in a
                // block 2 units high, y = 0 lies 1 above the anchor and y = 2 lies 1 below.
                auto at = [&](float x, float y) {
                    return anchor + right * (x + shift) + up * (height / 2 - y);
                };
                Vec3 p[4] = {at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y),
                             at(g.min.x, g.max.y)};
                Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                // Two triangles sharing the diagonal from corner 0 to corner 2.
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
    // Views into render textures leave screen unset and so get signs but no labels.
    if (v.screen) {
        LabelFrame frame;
        frame.view = v.view;
        frame.projection = v.projection;
        frame.cameraPosition = v.position;
        // The window's pixels, also when the view is drawn smaller (a render scale): clip space
        // is the same either way.
        frame.window = v.window;
        frame.cover = LabelCoverFor(frame.window);
        // Scales as the Layout call below does, so the sizes PlaceLabels works with match the text
        // drawn.
        frame.measure = [this](const std::string& text, float lineHeight) {
            return font_.Measure(text, lineHeight / font_.LineHeight(1));
        };
        frame.seconds = Engine::Exists() ? Engine::Get().UnscaledDeltaTime() : 0.0f;
        // Window pixels, y down, to clip space, y up. In a 1920 x 1080 window the pixel (960, 540)
        // becomes (1, -1), and adding (-1, 1) below gives the centre (0, 0).
        const Vec2 toClip(2.0f / frame.window.x, -2.0f / frame.window.y);
        for (const PlacedLabel& placed : PlaceLabels(texts, frame)) {
            const WorldText& label = *placed.label;
            if (placed.alpha <= 0) continue;
            quads.clear();
            lines.clear();
            const float px = placed.lineHeight / font_.LineHeight(1);
            font_.Layout(label.text, px, &quads, &lines);
            const float height = font_.LineHeight(px) * float(lines.size());
            // Whole pixels, so a moving label does not slide between them and have its glyphs
            // sampled differently from frame to frame.
            const Vec2 centre = glm::round(placed.centre);
            const float edge = LabelOutlineWidth(placed.lineHeight);
            auto& out = label.drawOnTop ? labelOnTop : labelNormal;
            // Adds the whole label once, moved by shift pixels. The layout is done once and reused
            // for the nine calls, which makes 54 vertices per glyph.
            auto emit = [&](Vec2 shift, const Color& c, float alpha) {
                size_t q = 0;
                for (size_t line = 0; line < lines.size(); ++line) {
                    // Lines are centred by their own widths; the glyphs' y already holds the
                    // line's place, so just half the block's height comes off.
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
            // Diagonals of 0.7 are about 0.99 long, which keeps the edge nearly as wide there as
            // along the axes.
            static const Vec2 kAround[8] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                            {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
            // The edge must go in before the lettering: they share one depth and write none, so
            // the order in the list decides what shows on top.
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
    // Switches off arrays left on in this vertex array, so that a stale one is not read during
    // these draws.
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
    // Label vertices are in clip space already, so their batches pass through the shader's matrix
    // unchanged.
    const Mat4 identity(1);
    struct Batch {
        std::vector<TextVertex>* vertices;
        bool onTop;
        const Mat4* toClip;
    };
    // The order is the layering: labels come after signs and so cover even those drawn on top.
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
    // Back on for later passes: clearing the depth buffer obeys this mask as well.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace sky
