/*
 * Gathers UI quads in one vertex list and hands them to OpenGL ES in batches. Between Begin and
 * End the drawing methods turn images, glyphs and render textures into calls of Quad, which
 * flushes the waiting vertices when the next quad needs another texture or shader program. Nothing
 * is sorted, so later quads cover earlier ones. Programs and textures are made on first use and
 * kept in maps, where 0 can stand for a failed attempt. Init has to succeed before the first
 * frame, and a GL context must be current for drawing and for destruction.
 */
#include "GlUiPainter.h"

#include <cmath>
#include <iterator>

#include "GlRenderer.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Screenshot.h"
#include "ui/PictureSprite.h"

namespace sky {

using namespace gl;

namespace {

// The order carries meaning: values below kText are positions in kBuiltInSprites, and Quad treats
// values from kText on as textured, with the caller's texture coordinates.
enum SpriteKind { kPlain, kCircle, kRing, kRounded, kStar, kArrow, kTriangle, kGradient, kText, kImage };

// kBuiltInSprites lists the names of the kinds before kText, in their order.
int KindOf(const std::string& sprite) {
    // Compares the counts alone; that the names stand in the order of the enum has to be kept by
    // hand.
    static_assert(std::size(kBuiltInSprites) == kText);
    for (int kind = 0; kind < kText; ++kind)
        if (sprite == kBuiltInSprites[kind]) return kind;
    // A name that matches no built-in sprite counts as an image; whether there is a texture for it
    // turns out later, in SpriteTexture.
    return kImage;
}

// Maps window units to clip space and turns y over, since window y grows downwards: in an 800 x
// 600 window (0, 0) becomes (-1, 1), (400, 300) becomes (0, 0) and (800, 600) becomes (1, -1). The
// five locations follow the member order of Vertex and the attribute loop in Init, so the three
// must change together.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aSize;
uniform vec2 uWindow;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec2 vSize;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vSize = aSize;
    gl_Position = vec4(aPosition.x / uWindow.x * 2.0 - 1.0, 1.0 - aPosition.y / uWindow.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are drawn from the quad's own 0..1 coordinates (y down), so a rotated quad rotates
// its shape and its fill with it. A software rasteriser runs every branch of a shader for every
// pixel, so the sprite kinds are grouped by what they cost (SKY_GROUP, see GroupOf): a plain
// panel does not pay for the star or a texture read. A group is one program, so the first
// frame compiles a handful rather than one per kind and fill (a cold shader cache pays for
// each). Within a group the kind's details come with the vertex: vParams.w is the text flag
// of the textured group, the inner edge of a ring, the shape of the shapes; vParams.y the fill
// (a horizontal or vertical fill is a test every group makes; the radial one, an arc tangent,
// is a variant of its own: SKY_RADIAL).
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec2 vSize;
uniform sampler2D uTexture;
out vec4 fragColor;
float Star(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
void main() {
    float amount = vParams.z;
    vec2 p = vUv * 2.0 - 1.0;
    vec2 up = vec2(p.x, -p.y);
    float pixel = 2.0 / max(min(vSize.x, vSize.y), 1.0);
    vec4 color = vColor;
    float alpha = 1.0;
#if SKY_GROUP == 1
    // Text (the atlas's coverage as alpha) or a picture (its colours).
    vec4 t = texture(uTexture, vUv);
    color *= mix(t, vec4(1.0, 1.0, 1.0, t.r), vParams.w);
#elif SKY_GROUP == 2
    float r = min(vSize.x, vSize.y) * 0.2;
    vec2 q = abs(vUv * vSize - vSize * 0.5) - (vSize * 0.5 - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    alpha = clamp(0.5 - d, 0.0, 1.0);
#elif SKY_GROUP == 3
    // A disc, or a ring with its inner edge at vParams.w.
    float d = length(p);
    alpha = (1.0 - smoothstep(1.0 - pixel, 1.0, d)) * smoothstep(vParams.w - pixel, vParams.w, d);
#elif SKY_GROUP == 4
    // 0: star, 1: arrow, 2: triangle.
    float star = Star(up, 1.0, 0.45);
    float arrow = up.y >= 0.0 ? abs(up.x) - (1.0 - up.y) : abs(up.x) - 0.38;
    float triangle = max(abs(up.x) - (1.0 - up.y) * 0.5, -1.0 - up.y);
    float d = vParams.w < 0.5 ? star : vParams.w < 1.5 ? arrow : triangle;
    alpha = clamp(0.5 - d / pixel, 0.0, 1.0);
#endif
#ifdef SKY_RADIAL
    float turn = atan(p.x, -p.y) / 6.28318530718;
    if (turn < 0.0) turn += 1.0;
    if (turn > amount) discard;
#else
    // 1: from the left, 2: from the bottom.
    float along = vParams.y < 1.5 ? vUv.x : 1.0 - vUv.y;
    if (vParams.y > 0.5 && along > amount) discard;
#endif
    color.a *= alpha;
    if (color.a <= 0.0) discard;
    fragColor = color;
}
)";

// The program group of a sprite kind, and the kind's detail within it (vParams.w).
int GroupOf(int kind) {
    // These numbers are the ones the SKY_GROUP branches of kFragment test, so a new group needs a
    // branch there too.
    switch (kind) {
        case kText:
        case kImage:
            return 1;
        case kRounded:
            return 2;
        case kCircle:
        case kRing:
            return 3;
        case kStar:
        case kArrow:
        case kTriangle:
            return 4;
        default:
            return 0;  // plain, and the gradient (its shade goes with the corners' colours)
    }
}
float DetailOf(int kind) {
    switch (kind) {
        case kText:
            return 1;
        case kRing:
            // Measured from the centre, where the edge of the quad is 1: the visible band runs
            // from 0.72 to 1.
            return 0.72f;
        case kArrow:
            return 1;
        case kTriangle:
            return 2;
        default:
            // For the circle, 0 lets the inner smoothstep reach 1 already at the centre, so the
            // disc has no hole. For the star it selects the first shape of group 4.
            return 0;
    }
}

}  // namespace

// Keeps references to the renderer and its font, so the renderer must outlive the painter. GL
// objects are left to Init.
GlUiPainter::GlUiPainter(GlRenderer& renderer) : renderer_(renderer), font_(renderer.TextFont()) {}

GlUiPainter::~GlUiPainter() {
    // Withdraws the global pointer if it still names this painter, so that nobody draws through a
    // destroyed object.
    if (CurrentUiPainter() == this) SetCurrentUiPainter(nullptr);
    // sprites_ and programs_ may hold 0 for something that could not be loaded or built; pictures_
    // gets an entry only after a texture was generated.
    for (auto& [name, tex] : sprites_)
        if (tex) glDeleteTextures(1, &tex);
    for (auto& [name, tex] : pictures_) glDeleteTextures(1, &tex);
    for (auto& [key, program] : programs_)
        if (program) glDeleteProgram(program);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &whiteTexture_);
}

GLuint GlUiPainter::ProgramFor(int group, bool radial) {
    // Gives each pair its own key: group 4 is 8 without the radial fill and 9 with it.
    const int key = group * 2 + (radial ? 1 : 0);
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second;
    const std::string defines =
        "#define SKY_GROUP " + std::to_string(group) + "\n" + (radial ? "#define SKY_RADIAL\n" : "");
    GLuint program = BuildProgram("ui", kVertex, (defines + kFragment).c_str());
    // A failed build is stored as 0 too, so a broken shader is not compiled again at each flush.
    programs_[key] = program;
    return program;
}

bool GlUiPainter::Init(std::string* error) {
    // Tries the plain program alone. The other groups are built by Flush when first needed, so
    // success here does not vouch for them.
    if (!ProgramFor(0, false)) {
        if (error) *error = "the UI shader does not build (see the log)";
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // One vertex is 14 floats, 56 bytes, and the attributes start at bytes 0, 8, 16, 32 and 48.
    // The vertex array records these together with the buffer bound at the time, which is why vbo_
    // is bound before the loop.
    const GLsizei stride = sizeof(Vertex);
    const int sizes[] = {2, 2, 4, 4, 2};
    size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += size_t(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    // A single white texel that Begin sets as the batch texture, so there is something to bind
    // before the first textured quad.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// The target is just remembered; Flush binds it. A call between Begin and End would therefore also
// redirect quads that are still waiting.
void GlUiPainter::SetTarget(GLuint fbo, int width, int height) {
    fbo_ = fbo;
    width_ = width;
    height_ = height;
}

void GlUiPainter::Begin(Vec2 windowSize) {
    SKY_ASSERT(!inFrame_);
    inFrame_ = true;
    drawCalls_ = 0;
    // The vertex shader divides by this size, so a minimised window of 0 x 0 is taken as 1 x 1.
    windowSize_ = glm::max(windowSize, Vec2(1));
    batchTexture_ = whiteTexture_;
    batchGroup_ = 0;
    batchRadial_ = false;
    vertices_.clear();
    // Done while the list is empty and the batch texture is the white one, so no waiting quad can
    // refer to a texture deleted here.
    DropUnusedPictures();
}

void GlUiPainter::Quad(const UiRect& rect, Vec2 uvMin, Vec2 uvMax, Color color, int kind, FillMethod fill,
                       float amount, float rotation, GLuint texture) {
    if (!inFrame_) {
        LogWarning("UI drawing outside Begin/End is dropped");
        return;
    }
    // Flush reads the batch fields, so it must run before they change. Text, a panel and text
    // again take three draw calls: the texture stays the same, but the group goes from 1 to 0 and
    // back.
    if (kind >= kText && texture != batchTexture_) {
        Flush();
        batchTexture_ = texture;
    }
    const int group = GroupOf(kind);
    const bool radial = fill == FillMethod::Radial;
    if (group != batchGroup_ || radial != batchRadial_) {
        // If the texture has just changed as well, the list is already empty and this second Flush
        // does nothing.
        Flush();
        batchGroup_ = group;
        batchRadial_ = radial;
    }
    Vec2 size = rect.Size();
    // Nothing shows of a fully transparent quad (a full-window hit area, a faded-out panel):
    // every pixel of it would be shaded only to be discarded.
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    Vec2 centre = (rect.min + rect.max) * 0.5f;
    // Positive rotation turns counter-clockwise on screen (window y grows downwards).
    float r = glm::radians(rotation), c = std::cos(r), s = std::sin(r);
    // At 90 degrees c is 0 and s is 1, so an offset of (1, 0) from the centre becomes (0, -1): the
    // right side moves to the top.
    auto corner = [&](Vec2 local) {
        Vec2 d = local - centre;
        return centre + Vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
    };
    // The corners run clockwise from the top left, so 2 and 3 are the lower ones; the loop below
    // makes the triangles 0-1-2 and 0-2-3 from them.
    Vec2 pos[4] = {corner(rect.min), corner({rect.max.x, rect.min.y}), corner(rect.max),
                   corner({rect.min.x, rect.max.y})};
    Vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    // Procedural shapes are computed from coordinates running 0..1 over the quad, whatever texture
    // coordinates the caller passed.
    Vec2 quadUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float detail = DetailOf(kind);
    for (int k : {0, 1, 2, 0, 2, 3}) {
        Vec2 u = kind >= kText ? uv[k] : quadUv[k];
        // The gradient darkens to 60 % towards the bottom: the lower corners' colour.
        const float shade = kind == kGradient && k >= 2 ? 0.6f : 1.0f;
        // Size, fill and detail are equal at all six vertices, so interpolation leaves them
        // unchanged in the shader, while differing corner colours blend into the gradient. The
        // amount is clamped because the shader compares it with positions from 0 to 1.
        vertices_.push_back({{pos[k].x, pos[k].y},
                             {u.x, u.y},
                             {color.r * shade, color.g * shade, color.b * shade, color.a},
                             {float(kind), float(int(fill)), std::clamp(amount, 0.0f, 1.0f), detail},
                             {size.x, size.y}});
    }
}

void GlUiPainter::DrawImage(const UiRect& rect, const UiImageStyle& style) {
    int kind = KindOf(style.sprite);
    GLuint texture = 0;
    if (kind == kImage) {
        texture = SpriteTexture(style.sprite);
        // A sprite without a texture still shows its rectangle in the style's colour.
        if (!texture) kind = kPlain;
    }
    // An amount of 0 hides a filled image entirely; a radial fill could otherwise leave pixels
    // straight above the centre, where the turn is exactly 0. Without a fill the amount is
    // ignored.
    if (style.fill != FillMethod::None && style.fillAmount <= 0) return;
    Quad(rect, {0, 0}, {1, 1}, style.color, kind, style.fill, style.fillAmount, style.rotation, texture);
}

void GlUiPainter::DrawText(const UiRect& rect, std::string_view text, float pixelSize, Color color,
                           TextAlign align) {
    if (text.empty() || pixelSize <= 0 || !font_.Loaded()) return;
    std::vector<GlyphQuad> quads;
    // For each line, the index one past its last glyph in quads, and its width.
    std::vector<std::pair<size_t, float>> lines;
    font_.Layout(text, pixelSize, &quads, &lines);
    float height = font_.LineHeight(pixelSize) * float(lines.size());
    // The alignment is a 3 x 3 grid read row by row: value 5 gives column 2 and row 1,
    // right-aligned and vertically centred.
    int column = int(align) % 3, row = int(align) / 3;
    Vec2 size = rect.Size();
    // Nothing is clipped: text 30 high centred in a rectangle 20 high starts 5 above it and ends 5
    // below.
    float top = rect.min.y + (row == 0 ? 0 : row == 1 ? (size.y - height) / 2 : size.y - height);
    size_t q = 0;
    for (size_t line = 0; line < lines.size(); ++line) {
        float width = lines[line].second;
        float left = rect.min.x + (column == 0 ? 0 : column == 1 ? (size.x - width) / 2 : size.x - width);
        // The font's layout already puts each line one line height below the one before.
        Vec2 origin(std::round(left), std::round(top));
        // q runs on across the lines, since the end indices count from the start of the whole
        // text.
        for (; q < lines[line].first; ++q) {
            const GlyphQuad& g = quads[q];
            Quad({origin + g.min, origin + g.max}, g.uvMin, g.uvMax, color, kText, FillMethod::None, 1, 0,
                 font_.Texture());
        }
    }
}

void GlUiPainter::DrawTexture(const UiRect& rect, uint32_t textureId, Color tint) {
    if (textureId == 0) return;
    // Reported before the lookup, so the renderer learns the shown size even when it returns no
    // texture for this id.
    renderer_.NoteTextureShown(textureId, rect.Size());
    GLuint texture = renderer_.RenderTexture(textureId);
    if (!texture) return;
    // Render textures hold their bottom row first.
    Quad(rect, {0, 1}, {1, 0}, tint, kImage, FillMethod::None, 1, 0, texture);
}

Vec2 GlUiPainter::MeasureText(std::string_view text, float pixelSize) {
    if (text.empty() || pixelSize <= 0) return Vec2(0);
    // Without a font DrawText draws nothing, but layouts still get an estimate, as one line: five
    // letters at size 20 measure 55 by 23.
    if (!font_.Loaded()) return Vec2(0.55f * pixelSize * float(DecodeUtf8(text).size()), 1.15f * pixelSize);
    return font_.Measure(text, pixelSize);
}

void GlUiPainter::Flush() {
    if (vertices_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // The viewport is in framebuffer pixels and the vertices in window units; where the two sizes
    // differ, the UI is scaled to fit.
    glViewport(0, 0, width_, height_);
    // The state is set at each flush rather than in Begin, so the batch does not depend on what
    // other GL code left behind. With the depth test off, drawing order alone decides what covers
    // what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0 gives
    // 0.5, where GL_SRC_ALPHA would give 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLuint program = ProgramFor(batchGroup_, batchRadial_);
    if (!program) {
        // The batch is given up, but the list must be emptied, or its vertices would be drawn with
        // the next group's program.
        vertices_.clear();
        return;
    }
    glUseProgram(program);
    // Uniforms belong to the program, and this one may last have been used with another window
    // size.
    glUniform2f(glGetUniformLocation(program, "uWindow"), windowSize_.x, windowSize_.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Respecifying the whole store lets the buffer grow and lets the driver give out fresh memory
    // while an earlier draw still reads the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

void GlUiPainter::End() {
    if (!inFrame_) return;
    Flush();
    // Blending is the one state put back. After a flush the depth test and face culling stay off
    // and fbo_ stays bound, so later drawing that needs something else must set it.
    glDisable(GL_BLEND);
    inFrame_ = false;
}

GLuint GlUiPainter::PictureTexture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    std::shared_ptr<const Picture> picture = PictureSprite::Find(name);
    // The upload reads width x height x 4 bytes from the pointer, so the size has to match
    // exactly: 16 x 8 needs 512. The 0 is not stored, so a picture that turns up later is still
    // found.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() != size_t(picture->width) * size_t(picture->height) * 4)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->rgba.data());
    // 4 is GL's default, put back for uploads that rely on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default minifying filter expects mipmaps; with the single level uploaded here the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pictures_[name] = texture;
    return texture;
}

// A picture whose last handle went away gives its texture back.
void GlUiPainter::DropUnusedPictures() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (PictureSprite::Find(it->first)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second);
        // erase returns the entry after the removed one, which is why the loop header has no step
        // of its own.
        it = pictures_.erase(it);
    }
}

GLuint GlUiPainter::SpriteTexture(const std::string& name) {
    // Run-time pictures have a cache of their own because their textures go when the picture does;
    // file sprites stay until the painter is destroyed.
    if (PictureSprite::IsPictureName(name)) return PictureTexture(name);
    auto it = sprites_.find(name);
    // May be the 0 of an earlier failure, so a missing file is read and warned about once, not at
    // each draw.
    if (it != sprites_.end()) return it->second;
    GLuint texture = 0;
    // Without an engine the name is taken relative to the working directory.
    std::string path = Engine::Exists() ? Engine::Get().AssetPath("sprites", name, ".png") : name + ".png";
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (ReadPng(path, &width, &height, &pixels)) {
        glGenTextures(1, &texture);
        // Binding here does not disturb the waiting batch, since Flush binds its own texture
        // before drawing.
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (!texture) LogWarning("sprite \"" + name + "\" cannot be read from " + path + "; drawn plain");
    sprites_[name] = texture;
    return texture;
}

}  // namespace sky
