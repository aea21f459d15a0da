#include "Font.h"

#include <fstream>
#include <iterator>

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
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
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

Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        LogError("cannot read the font " + path);
        return false;
    }
    std::vector<unsigned char> pixels(size_t(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_packedchar> chars(224);
    stbtt_pack_context pack{};
    if (!stbtt_PackBegin(&pack, pixels.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        LogError("cannot start the font atlas for " + path);
        return false;
    }
    stbtt_PackSetOversampling(&pack, 2, 2);
    bool packed = stbtt_PackFontRange(&pack, ttf.data(), 0, kBakeSize, 32, 224, chars.data());
    stbtt_PackEnd(&pack);
    if (!packed) {
        LogError("the font atlas is too small for " + path);
        return false;
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    ascent_ = ascent * scale / kBakeSize;
    lineHeight_ = (ascent - descent + gap) * scale / kBakeSize;

    glyphs_.clear();
    for (int i = 0; i < 224; ++i) {
        stbtt_aligned_quad q;
        float x = 0, y = 0;
        stbtt_GetPackedQuad(chars.data(), kAtlasSize, kAtlasSize, i, &x, &y, &q, 0);
        glyphs_.push_back({q.x0 / kBakeSize, q.y0 / kBakeSize, q.x1 / kBakeSize, q.y1 / kBakeSize, q.s0, q.t0,
                           q.s1, q.t1, chars[i].xadvance / kBakeSize});
    }

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

const Font::Glyph* Font::Find(uint32_t cp) const {
    if (glyphs_.empty()) return nullptr;
    if (cp < 32 || cp > 255) cp = '?';
    return &glyphs_[cp - 32];
}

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
