#pragma once
// A font atlas baked with stb_truetype and text layout on it, shared by the UI painter and world
// text. Printable ASCII and Latin-1 are baked at load; any other character the font has is
// added to the atlas the first time a text holds it (a name, a folder on screen). Characters
// the font lacks, or that no longer fit, are drawn as '?'.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// True when the file holds a TrueType font this class can read; else false and why.
    static bool Check(const std::string& path, std::string* error);
    /// Bakes the atlas from a TrueType file; false with the reason in `error`.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool Loaded() const { return texture_ != 0; }
    /// The atlas, with every glyph laid out so far in it (bind it after Layout).
    GLuint Texture() const;
    /// Whether the atlas holds the character itself (not the '?' drawn for it), after a Layout.
    bool HasGlyph(uint32_t codepoint) const;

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
        bool own = true;  ///< false: the '?' stands in for it
    };
    struct Baker;
    /// The glyph of a character, baked into the atlas first if it is new.
    const Glyph* Find(uint32_t codepoint) const;
    bool Bake(uint32_t codepoint, Glyph* glyph) const;

    static constexpr float kBakeSize = 48;
    static constexpr int kAtlasSize = 2048;  ///< room for about 800 glyphs at the baked size
    GLuint texture_ = 0;
    std::unique_ptr<Baker> baker_;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    /// Rows of the atlas changed since it was last uploaded ([from, to); empty when from >= to).
    mutable int changedFrom_ = 0, changedTo_ = 0;
    mutable bool warnedFull_ = false;
    float ascent_ = 0.8f;  ///< of one pixel size
    float lineHeight_ = 1.15f;
};

/// Decodes UTF-8 (a malformed byte reads as '?').
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace sky
