#pragma once
// A font atlas baked with stb_truetype (printable ASCII and Latin-1) and text layout on it,
// shared by the UI painter and world text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Gl.h"

namespace sky {

struct GlyphQuad {
    Vec2 min, max;  ///< in pixels at the requested size, origin at the text's top-left, y down
    Vec2 uvMin, uvMax;
};

class Font {
public:
    ~Font();
    /// Bakes the atlas from a TrueType file; false with an error in the log.
    bool Load(const std::string& path);
    bool Loaded() const { return texture_ != 0; }
    GLuint Texture() const { return texture_; }

    /// Width of the widest line and the height of all lines, at that pixel size.
    Vec2 Measure(std::string_view text, float pixelSize) const;
    float LineHeight(float pixelSize) const { return pixelSize * lineHeight_; }
    /// Glyph quads of the text; lineEnds gets, per line, the index past its last quad and its width.
    void Layout(std::string_view text, float pixelSize, std::vector<GlyphQuad>* quads,
                std::vector<std::pair<size_t, float>>* lineEnds) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;  ///< quad offsets at the baked size
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* Find(uint32_t codepoint) const;

    static constexpr float kBakeSize = 48;
    static constexpr int kAtlasSize = 1024;
    GLuint texture_ = 0;
    std::vector<Glyph> glyphs_;  ///< codepoints 32..255, index = codepoint - 32
    float ascent_ = 0.8f;        ///< of one pixel size
    float lineHeight_ = 1.15f;
};

/// Decodes UTF-8 (a malformed byte reads as '?').
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace sky
