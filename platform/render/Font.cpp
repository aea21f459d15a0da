/*
 * Turns UTF-8 text into textured quads, rasterising TrueType glyphs into one shared single-channel
 * atlas as they are first needed. Loading parses the file, bakes a starting set and uploads the
 * whole image; layout later decodes text, looks each character up and bakes missing ones into the
 * CPU pixels. Those late glyphs only widen a range of changed rows, which fetching the texture
 * uploads, so fetch it after laying out the text to be drawn. Glyph metrics are kept as fractions
 * of the pixel size, so one bake serves every requested size.
 */
#include "render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "core/Log.h"

namespace sky {

using namespace gl;

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        // The lead byte's high bits give the number of continuation bytes; -1 marks a stray
        // continuation byte or an invalid lead.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text also fails here. Only one byte is skipped, so
        // a trailing E2 82 gives two '?'.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload bits. C3 A9: C3 & 1F = 3, then (3 << 6) |
        // 29 = E9, in hex.
        uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// The font file, its parsed tables and the packer, kept for the glyphs baked later.
struct Font::Baker {
    std::vector<unsigned char> ttf;
    // Points into ttf, and pack writes into pixels, so neither vector may be resized or reassigned
    // once these are set up.
    stbtt_fontinfo info{};
    std::vector<unsigned char> pixels;
    stbtt_pack_context pack{};
    // Set only after stbtt_PackBegin succeeds, so the destructor never ends a packer that was not
    // started.
    bool packing = false;
    ~Baker() {
        if (packing) stbtt_PackEnd(&pack);
    }
};

namespace {

bool ReadFont(const std::string& path, std::vector<unsigned char>* ttf, stbtt_fontinfo* info,
              std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "the font " + path + " cannot be opened";
        return false;
    }
    ttf->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file takes the -1 path and is refused before stb reads any header bytes.
    const int offset = ttf->empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf->data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, ttf->data(), offset)) {
        if (error) *error = "the font " + path + " is no TrueType font";
        return false;
    }
    return true;
}

}  // namespace

// Defined here because Baker is complete only in this file.
Font::Font() = default;

Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Parses the file into locals and drops them; needs no GL context and logs nothing.
bool Font::Check(const std::string& path, std::string* error) {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info;
    return ReadFont(path, &ttf, &info, error);
}

// Needs a current GL context. The new baker replaces the old one only after parsing and packer
// setup succeed, so an unreadable file leaves an earlier font usable.
bool Font::Load(const std::string& path, std::string* error) {
    auto baker = std::make_unique<Baker>();
    std::string problem;
    if (!ReadFont(path, &baker->ttf, &baker->info, &problem)) {
        LogError(problem);
        if (error) *error = problem;
        return false;
    }
    baker->pixels.assign(size_t(kAtlasSize) * kAtlasSize, 0);
    // Two pixels of padding keep linear filtering from picking up neighbouring glyphs.
    if (!stbtt_PackBegin(&baker->pack, baker->pixels.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        if (error) *error = "cannot start the font atlas for " + path;
        LogError(*error);
        return false;
    }
    baker->packing = true;
    stbtt_PackSetOversampling(&baker->pack, 2, 2);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&baker->info, &ascent, &descent, &gap);
    float scale = stbtt_ScaleForPixelHeight(&baker->info, kBakeSize);
    ascent_ = ascent * scale / kBakeSize;
    // Descent is negative below the baseline, so subtracting it adds height. With ascent 800,
    // descent -200 and gap 100, scale is 48 / 1000 and the line height 1100 * 0.048 / 48 = 1.1.
    lineHeight_ = (ascent - descent + gap) * scale / kBakeSize;
    baker_ = std::move(baker);
    glyphs_.clear();
    warnedFull_ = false;

    // Printable ASCII and Latin-1 now; the rest as texts need them. '?' first: it stands in for
    // whatever cannot be drawn.
    Glyph glyph;
    if (!Bake('?', &glyph)) {
        if (error) *error = "the font " + path + " has no '?'";
        LogError(*error);
        baker_.reset();
        return false;
    }
    glyphs_['?'] = glyph;
    for (uint32_t cp = 32; cp <= 255; ++cp)
        if (cp < 127 || cp >= 160) Find(cp);

    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 baker_->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The full upload already holds the glyphs just baked, so no rows are pending.
    changedFrom_ = changedTo_ = 0;
    return true;
}

GLuint Font::Texture() const {
    // Only the rows new glyphs went into.
    if (changedFrom_ < changedTo_ && texture_ && baker_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, changedFrom_, kAtlasSize, changedTo_ - changedFrom_, GL_RED,
                        GL_UNSIGNED_BYTE, baker_->pixels.data() + size_t(changedFrom_) * kAtlasSize);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    changedFrom_ = changedTo_ = 0;
    return texture_;
}

// Fails when the font lacks the character or the atlas has no room; the full-atlas warning is
// logged once per load.
bool Font::Bake(uint32_t cp, Glyph* glyph) const {
    if (!baker_ || stbtt_FindGlyphIndex(&baker_->info, int(cp)) == 0) return false;
    stbtt_packedchar packed{};
    if (!stbtt_PackFontRange(&baker_->pack, baker_->ttf.data(), 0, kBakeSize, int(cp), 1, &packed)) {
        if (!warnedFull_) LogWarning("the font atlas is full; further characters are drawn as '?'");
        warnedFull_ = true;
        return false;
    }
    stbtt_aligned_quad q;
    float x = 0, y = 0;
    stbtt_GetPackedQuad(&packed, kAtlasSize, kAtlasSize, 0, &x, &y, &q, 0);
    *glyph = {q.x0 / kBakeSize,
              q.y0 / kBakeSize,
              q.x1 / kBakeSize,
              q.y1 / kBakeSize,
              q.s0,
              q.t0,
              q.s1,
              q.t1,
              packed.xadvance / kBakeSize,
              true};
    const int from = packed.y0, to = std::min(int(packed.y1) + 1, kAtlasSize);
    // An empty range has from equal to to, and then the old start must not count. Pending rows
    // 100..140 plus a glyph on 120..171 become 100..171.
    changedFrom_ = changedFrom_ < changedTo_ ? std::min(changedFrom_, from) : from;
    changedTo_ = std::max(changedTo_, to);
    return true;
}

// Null only without a baker. Failures are cached as copies of '?' with own cleared, so they are
// not tried again.
const Font::Glyph* Font::Find(uint32_t cp) const {
    if (!baker_) return nullptr;
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    // Control characters are never drawn; the rest is baked once, or stands as '?' from now on.
    Glyph glyph;
    if (cp < 32 || (cp >= 127 && cp < 160) || cp > 0x10ffff || !Bake(cp, &glyph)) {
        glyph = glyphs_.at('?');
        glyph.own = false;
    }
    return &glyphs_.emplace(cp, glyph).first->second;
}

bool Font::HasGlyph(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    return it != glyphs_.end() && it->second.own;
}

// Either output may be null. Spaces advance x but add no quad: "a b\nc" gives line ends at quad 2
// and quad 3.
void Font::Layout(std::string_view text, float px, std::vector<GlyphQuad>* quads,
                  std::vector<std::pair<size_t, float>>* lineEnds) const {
    float x = 0, y = 0;
    for (uint32_t cp : DecodeUtf8(text)) {
        if (cp == '\n') {
            if (lineEnds) lineEnds->emplace_back(quads ? quads->size() : 0, x);
            x = 0;
            y += LineHeight(px);
            continue;
        }
        const Glyph* g = Find(cp);
        if (!g) continue;
        if (quads && cp != ' ')
            quads->push_back({Vec2(x + g->x0 * px, y + (ascent_ + g->y0) * px),
                              Vec2(x + g->x1 * px, y + (ascent_ + g->y1) * px), Vec2(g->u0, g->v0),
                              Vec2(g->u1, g->v1)});
        x += g->advance * px;
    }
    // The last line has no newline to close it, so even empty text counts as one line and measures
    // one line high.
    if (lineEnds) lineEnds->emplace_back(quads ? quads->size() : 0, x);
}

Vec2 Font::Measure(std::string_view text, float px) const {
    std::vector<std::pair<size_t, float>> lines;
    Layout(text, px, nullptr, &lines);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.second);
    return {w, LineHeight(px) * float(lines.size())};
}

}  // namespace sky
