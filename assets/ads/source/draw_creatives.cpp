// Draws the ad creatives shipped in assets/ads/ (our own pictures, no imported art).
// Rebuild them with:
//   c++ -O2 -std=c++20 -I/usr/include/stb assets/ads/source/draw_creatives.cpp -o /tmp/draw_creatives
//   /tmp/draw_creatives assets/ads
// Shapes are evaluated per pixel with a one-pixel soft edge; text uses DejaVu Sans Bold.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace {

// Channels run nominally from 0 to 1. Mixing does not clamp them; Canvas::Save clamps when it
// turns them into bytes.
struct Rgb {
    float r, g, b;
};

// Takes 0xRRGGBB and ignores higher bits: 0xff9a3c gives 255/255, 154/255 and 60/255, about 1,
// 0.60 and 0.24.
Rgb Hex(unsigned v) {
    return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255};
}
// At t = 0 the result is a, at t = 1 it is b. t is not clamped here, so callers keep it in range.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Coverage of a shape from its signed distance (negative inside), softened over one pixel.
float Cover(float d) { return Clamp01(0.5f - d); }

// Rows are stored from the top and y grows downwards. There is no alpha channel: each paint call
// mixes into the colour already there, so later calls cover earlier ones and scenes must be drawn
// from back to front.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Rgb{0, 0, 0}) {}
    int W() const { return w_; }
    int H() const { return h_; }

    // Replaces every pixel instead of mixing, so it has to come before any shape. The first row is
    // exactly top and the last exactly bottom, which needs a height of at least 2 because the
    // divisor is h_ - 1.
    void Vertical(Rgb top, Rgb bottom) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) px_[size_t(y) * w_ + x] = Mix(top, bottom, float(y) / float(h_ - 1));
    }
    // Paints every pixel with the coverage a distance function gives (negative inside).
    void Shape(Rgb c, const std::function<float(float, float)>& distance, float alpha = 1) {
        // Each shape visits the whole canvas, so its cost follows the picture's size and not the
        // shape's.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The distance is sampled at the pixel's centre, hence the 0.5. A centre right on
                // the outline gets coverage 0.5, one half a pixel inside gets 1, half a pixel
                // outside 0; with alpha 0.8 the outline pixel is mixed in at 0.4.
                float a = Cover(distance(float(x) + 0.5f, float(y) + 0.5f)) * alpha;
                if (a <= 0) continue;
                Rgb& p = px_[size_t(y) * w_ + x];
                p = Mix(p, c, a);
            }
    }
    void Circle(float cx, float cy, float r, Rgb c, float alpha = 1) {
        Shape(
            c, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, alpha);
    }
    void Ellipse(float cx, float cy, float rx, float ry, Rgb c) {
        Shape(c, [=](float x, float y) {
            float k = std::hypot((x - cx) / rx, (y - cy) / ry);
            // An approximation that is exact on the outline: k is 1 there, and the smaller radius
            // turns the ratio back into pixels. With rx = 100 and ry = 50, one pixel beyond the
            // long end gives k = 1.01 and a distance of 0.5, so the edge is softer there than on
            // the flat sides.
            return (k - 1) * std::min(rx, ry);
        });
    }
    // A box turned by `angle` radians about its centre, with rounded corners.
    void Box(float cx, float cy, float hw, float hh, Rgb c, float angle = 0, float round = 0) {
        float ca = std::cos(angle), sa = std::sin(angle);
        Shape(c, [=](float x, float y) {
            float dx = x - cx, dy = y - cy;
            // The pixel is turned back into the box's own axes, and abs folds the four corners
            // into one. hw and hh are half sizes; they are shrunk by round here and the last line
            // grows the shape again by the same amount, which rounds the corners. Keep round no
            // larger than the smaller half size.
            float lx = std::abs(dx * ca + dy * sa) - (hw - round),
                  ly = std::abs(-dx * sa + dy * ca) - (hh - round);
            float outside = std::hypot(std::max(lx, 0.0f), std::max(ly, 0.0f));
            // The min term supplies the negative distance inside, where outside is 0. For hw = 10,
            // hh = 5, round = 2 and a pixel 10 to the right of the centre, lx = 2 and ly = -3, so
            // the result is 2 + 0 - 2 = 0: exactly on the edge.
            return outside + std::min(std::max(lx, ly), 0.0f) - round;
        });
    }
    // Ground below a rolling curve.
    void Hills(float base, float amp, float wave, float phase, Rgb c) {
        // Measures straight up or down to the curve, negative below it. wave is pixels per radian,
        // so a full roll is about 6.28 * wave wide: 115 gives some 724 pixels. Crests reach y =
        // base - amp.
        Shape(c, [=](float x, float y) { return (base - amp * std::sin(x / wave + phase)) - y; });
    }
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgb c) {
        Shape(c, [=](float x, float y) {
            auto edge = [&](float ax, float ay, float bx, float by) {
                float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
                // The cross product over the edge's length is the signed distance to the infinite
                // line through it; the two corners must differ, or len is 0.
                return ((x - ax) * ey - (y - ay) * ex) / len;
            };
            // The sign of the doubled area tells which way the corners run, so they may be given
            // in either order and the inside still comes out negative.
            float s = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) > 0 ? 1.0f : -1.0f;
            // The largest of the three is negative only where the pixel is on the inner side of
            // every edge.
            return std::max({s * edge(x0, y0, x1, y1), s * edge(x1, y1, x2, y2), s * edge(x2, y2, x0, y0)});
        });
    }
    // The bounds check lets glyphs hang over the picture's edge; without it Font::Draw could write
    // outside px_.
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        Rgb& p = px_[size_t(y) * w_ + x];
        p = Mix(p, c, Clamp01(a));
    }
    // The flag, not the file name, picks the encoder, so callers must match it to the extension.
    // The outcome is printed rather than returned, and drawing goes on with the next picture.
    void Save(const std::string& path, bool jpeg = false) const {
        std::vector<unsigned char> out(size_t(w_) * h_ * 3);
        for (size_t i = 0; i < px_.size(); ++i) {
            // Clamping before the cast keeps an out-of-range channel from wrapping round to a
            // wrong byte; lround takes the nearest value, so 0.5 becomes 128.
            out[i * 3] = (unsigned char)std::lround(Clamp01(px_[i].r) * 255);
            out[i * 3 + 1] = (unsigned char)std::lround(Clamp01(px_[i].g) * 255);
            out[i * 3 + 2] = (unsigned char)std::lround(Clamp01(px_[i].b) * 255);
        }
        bool ok = jpeg ? stbi_write_jpg(path.c_str(), w_, h_, 3, out.data(), 88)
                       : stbi_write_png(path.c_str(), w_, h_, 3, out.data(), w_ * 3);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    }

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

class Font {
public:
    explicit Font(const char* path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        stbtt_InitFont(&info_, data_.data(), 0);
    }
    // Adds up plain advances without kerning, exactly as Draw moves its pen. Change both together,
    // or centred text and badge boxes no longer fit.
    float Width(const std::string& text, float size) const {
        float scale = stbtt_ScaleForPixelHeight(&info_, size), w = 0;
        for (char ch : text) {
            int advance, lsb;
            // Each byte is one code point, so text is limited to single-byte characters. The cast
            // keeps bytes above 127 from turning negative where char is signed.
            stbtt_GetCodepointHMetrics(&info_, (unsigned char)ch, &advance, &lsb);
            w += float(advance) * scale;
        }
        return w;
    }
    // Draws text with its baseline at y, centred on cx when centred.
    void Draw(Canvas& c, const std::string& text, float x, float y, float size, Rgb color,
              bool centred = false) const {
        // size is the height from the font's ascent to its descent in pixels, not the height of a
        // capital.
        float scale = stbtt_ScaleForPixelHeight(&info_, size);
        if (centred) x -= Width(text, size) / 2;
        for (char ch : text) {
            int w, h, xo, yo;
            // The fraction of x is rendered into the glyph and the whole part is added when
            // placing it: at x = 100.3 the bitmap is shifted by 0.3 and set at column 100 + xo.
            // This keeps letter spacing even. yo counts from the baseline.
            unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&info_, scale, scale, x - std::floor(x),
                                                                     0, (unsigned char)ch, &w, &h, &xo, &yo);
            // A space has no outline, so its bitmap is empty and these loops do nothing; the
            // advance below still moves the pen.
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    c.Blend(int(std::floor(x)) + xo + i, int(y) + yo + j, color,
                            float(bitmap[j * w + i]) / 255);
            stbtt_FreeBitmap(bitmap, nullptr);
            int advance, lsb;
            stbtt_GetCodepointHMetrics(&info_, (unsigned char)ch, &advance, &lsb);
            x += float(advance) * scale;
        }
    }

private:
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must stay
    // unchanged for as long as info_ is used.
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
};

// A side-on helicopter, nose to the right, centred at (cx, cy), `s` pixels per unit.
void Helicopter(Canvas& c, float cx, float cy, float s, Rgb body, Rgb glass, float tilt = 0) {
    // Maps helicopter units to pixels: turn by tilt, scale by s, move to the centre. As y grows
    // downwards, a negative tilt raises the nose on the right, which is what the scenes pass.
    auto at = [&](float x, float y) {
        float ca = std::cos(tilt), sa = std::sin(tilt);
        return std::pair{cx + (x * ca - y * sa) * s, cy + (x * sa + y * ca) * s};
    };
    auto [bx, by] = at(0, 0);
    auto [tx, ty] = at(-2.2f, -0.15f);
    auto [fx, fy] = at(-3.3f, -0.55f);
    auto [gx, gy] = at(0.55f, -0.15f);
    auto [rx, ry] = at(0.1f, -1.05f);
    auto [mx, my] = at(0.1f, -0.8f);
    auto [kx, ky] = at(0, 1.05f);
    // The boom goes first so that the hull covers its root, and the glass comes after the hull it
    // lies on.
    c.Box(tx, ty, 1.6f * s, 0.16f * s, body, tilt - 0.06f, 0.1f * s);
    c.Box(fx, fy, 0.18f * s, 0.45f * s, body, tilt + 0.35f, 0.1f * s);
    c.Circle(fx, fy, 0.32f * s, Hex(0x222831), 0.8f);
    // Ellipse takes no angle, so hull and glass only move with the tilt while the boxes also turn;
    // this passes at small angles.
    c.Ellipse(bx, by, 1.25f * s, 0.78f * s, body);
    c.Ellipse(gx, gy, 0.55f * s, 0.42f * s, glass);
    c.Box(mx, my, 0.12f * s, 0.25f * s, Hex(0x222831), tilt);
    c.Box(rx, ry, 2.6f * s, 0.06f * s, Hex(0x222831), tilt, 0.05f * s);
    c.Box(kx, ky, 1.2f * s, 0.06f * s, Hex(0x222831), tilt, 0.05f * s);
    for (float side : {-0.6f, 0.6f}) {
        auto [lx, ly] = at(side, 0.85f);
        // The struts span 0.65 to 1.05 units below the centre, ending on the skid's centre line at
        // 1.05.
        c.Box(lx, ly, 0.05f * s, 0.2f * s, Hex(0x222831), tilt);
    }
}

void Sky(Canvas& c, Rgb top, Rgb bottom, float sunX, float sunY, float sunR) {
    c.Vertical(top, bottom);
    c.Circle(sunX, sunY, sunR * 1.6f, Hex(0xfff3c4), 0.25f);
    c.Circle(sunX, sunY, sunR, Hex(0xfff6d8));
}

void Clouds(Canvas& c, float x, float y, float s) {
    for (auto [dx, dy, r] :
         {std::tuple{0.0f, 0.0f, 1.0f}, {1.1f, 0.25f, 0.8f}, {-1.0f, 0.3f, 0.7f}, {0.5f, 0.45f, 0.7f}})
        c.Circle(x + dx * s, y + dy * s, r * s, Hex(0xffffff), 0.9f);
}

void Tree(Canvas& c, float x, float ground, float s, Rgb leaf) {
    // The trunk runs from 0.85 s above ground to 0.05 s below it, so no gap shows at its foot, and
    // the crown, starting at 0.6 s, hides its top.
    c.Box(x, ground - 0.4f * s, 0.12f * s, 0.45f * s, Hex(0x6b4a2f));
    c.Triangle(x - 0.7f * s, ground - 0.6f * s, x + 0.7f * s, ground - 0.6f * s, x, ground - 2.3f * s, leaf);
}

void Containers(Canvas& c, float x, float y, float s) {
    const unsigned colours[] = {0xd94f3d, 0x2a9d8f, 0xf4a261, 0x457b9d, 0xe9c46a, 0x8d5fd3};
    int k = 0;
    // Three boxes below and two above, the upper row shifted by half a step. k counts on across
    // the rows, so the five boxes take the first five colours.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3 - row; ++col) {
            float cx = x + (float(col) + 0.5f * float(row)) * 1.05f * s, cy = y - float(row) * 0.52f * s;
            c.Box(cx, cy, 0.5f * s, 0.25f * s, Hex(colours[k++ % 6]), 0, 0.03f * s);
            for (int rib = -3; rib <= 3; ++rib)
                c.Box(cx + float(rib) * 0.13f * s, cy, 0.012f * s, 0.2f * s, Hex(0x000000));
        }
}

void Ship(Canvas& c, float x, float y, float s) {
    c.Shape(Hex(0x1d3557), [=](float px, float py) {
        float top = y - 0.3f * s, bottom = y + 0.45f * s;
        // Grows from 0 at the deck to 0.6 s at the keel, drawing the left end in by 0.6 s and the
        // right end by 0.84 s.
        float slope = (py - top) / (bottom - top) * 0.6f * s;
        float left = x - 3.0f * s + slope, right = x + 3.2f * s - slope * 1.4f;
        // Inside means inside all four limits at once, so the largest value decides.
        return std::max({top - py, py - bottom, left - px, px - right});
    });
    c.Box(x - 2.2f * s, y - 0.8f * s, 0.45f * s, 0.5f * s, Hex(0xf1faee), 0, 0.05f * s);
    Containers(c, x - 1.2f * s, y - 0.6f * s, s * 0.9f);
}

void Fire(Canvas& c, float x, float ground, float s) {
    c.Triangle(x - 0.8f * s, ground, x + 0.8f * s, ground, x, ground - 2.2f * s, Hex(0xe63946));
    c.Triangle(x - 0.55f * s, ground, x + 0.55f * s, ground, x + 0.1f * s, ground - 1.6f * s, Hex(0xf77f00));
    c.Triangle(x - 0.3f * s, ground, x + 0.3f * s, ground, x, ground - 0.9f * s, Hex(0xfcbf49));
    // Each puff is further left, higher and larger: the first sits 2.6 s above ground with radius
    // 0.5 s, the last 4.7 s above and 1.65 s to the left with radius 1.1 s.
    for (int i = 0; i < 4; ++i)
        c.Circle(x - float(i) * 0.55f * s, ground - (2.6f + float(i) * 0.7f) * s,
                 (0.5f + float(i) * 0.2f) * s, Hex(0x5c5c5c), 0.45f);
}

// The scenery scales with the canvas, so one scene serves square icons and wide pictures, but
// heliX and heliY are pixels and each caller picks them for its size.
void RotorRushScene(Canvas& c, float heliX, float heliY, float tilt) {
    float w = float(c.W()), h = float(c.H());
    Sky(c, Hex(0xff9a3c), Hex(0xffd9a0), w * 0.78f, h * 0.3f, h * 0.11f);
    c.Hills(h * 0.62f, h * 0.05f, w * 0.09f, 1.0f, Hex(0xc76b3a));
    // Canyon walls.
    c.Shape(Hex(0x9c4a2a), [=](float x, float y) {
        return std::min(x - w * 0.18f, y - h * (0.2f + 0.4f * x / w)) * -1 + 0 * y;
    });
    // A wall filling the right side with a leaning edge: at 1280x720 it starts at x = 1101 for y =
    // 180 and at about x = 939 on the bottom row.
    c.Shape(Hex(0xa4502d), [=](float x, float y) { return (w * 0.86f - x) - (y - h * 0.25f) * 0.3f; });
    c.Hills(h * 0.86f, h * 0.03f, w * 0.05f, 0.0f, Hex(0x7a3520));
    Helicopter(c, heliX, heliY, h * 0.075f, Hex(0xe63946), Hex(0x9ad1f0), tilt);
}

void HarbourScene(Canvas& c, float heliX, float heliY) {
    float w = float(c.W()), h = float(c.H());
    Sky(c, Hex(0x5fb4e8), Hex(0xd6efff), w * 0.2f, h * 0.22f, h * 0.08f);
    Clouds(c, w * 0.62f, h * 0.18f, h * 0.06f);
    // Reaches past both sides and the bottom of the canvas, so only its top edge, at 0.63 h, is
    // seen.
    c.Box(w * 0.5f, h * 0.83f, w * 0.6f, h * 0.2f, Hex(0x2a6f97));
    for (int i = 0; i < 9; ++i)
        c.Box(w * (0.08f + 0.11f * float(i)), h * (0.72f + 0.03f * float(i % 3)), w * 0.03f, h * 0.004f,
              Hex(0x8ecae6));
    Ship(c, w * 0.55f, h * 0.66f, h * 0.07f);
    c.Box(w * 0.93f, h * 0.5f, w * 0.012f, h * 0.18f, Hex(0xffb703));
    c.Box(w * 0.83f, h * 0.33f, w * 0.11f, h * 0.012f, Hex(0xffb703));
    Helicopter(c, heliX, heliY, h * 0.06f, Hex(0xffb703), Hex(0x9ad1f0), -0.08f);
    // The cable spans 0.07 h to 0.21 h below the helicopter's centre and the load starts at 0.205
    // h, so the two overlap slightly and stay joined when the helicopter is moved.
    c.Box(heliX, heliY + h * 0.14f, w * 0.002f, h * 0.07f, Hex(0x222831));
    c.Box(heliX, heliY + h * 0.23f, h * 0.05f, h * 0.025f, Hex(0xd94f3d), 0, 2);
}

void FireScene(Canvas& c, float heliX, float heliY) {
    float w = float(c.W()), h = float(c.H());
    Sky(c, Hex(0x3d5a80), Hex(0xf2b880), w * 0.85f, h * 0.45f, h * 0.07f);
    c.Hills(h * 0.68f, h * 0.04f, w * 0.12f, 0.5f, Hex(0x2d6a4f));
    for (int i = 0; i < 12; ++i)
        Tree(c, w * (0.05f + 0.085f * float(i)), h * (0.74f + 0.02f * float(i % 2)), h * 0.06f,
             Hex(i % 2 ? 0x1b4332 : 0x2d6a4f));
    c.Box(w * 0.5f, h * 0.9f, w * 0.6f, h * 0.14f, Hex(0x40916c));
    // Placed from heliX so that the flames stay under the falling water wherever the helicopter
    // is.
    Fire(c, heliX - h * 0.15f, h * 0.8f, h * 0.08f);
    Helicopter(c, heliX, heliY, h * 0.065f, Hex(0xd62828), Hex(0x9ad1f0), -0.12f);
    for (int i = 0; i < 30; ++i) {
        // Dividing by 29 makes the 30 drops run from 0 to 1 inclusive. The last lands 0.14 h to
        // the left, close to the fire's centre at 0.15 h, and drops widen as they fall.
        float t = float(i) / 29;
        c.Circle(heliX - h * 0.02f - t * h * 0.12f, heliY + h * 0.08f + t * h * 0.3f,
                 h * (0.008f + 0.01f * t), Hex(0x8ecae6), 0.8f);
    }
}

void Badge(Canvas& c, const Font& f, const std::string& text, float cx, float y, float size, Rgb fg, Rgb bg) {
    float tw = f.Width(text, size);
    // y is the text's baseline, so the box is centred 0.36 of the size above it, around the
    // capitals. It is half a size wider than the text on each side.
    c.Box(cx, y - size * 0.36f, tw / 2 + size * 0.5f, size * 0.62f, bg, 0, size * 0.3f);
    f.Draw(c, text, cx, y, size, fg, true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The folder must already exist: the image writer opens files but creates no folders.
    const std::string out = argv[1];
    const Font bold("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

    // Banner icons.
    {
        Canvas c(256, 256);
        RotorRushScene(c, 128, 128, -0.15f);
        c.Save(out + "/icon_rotor_rush.png");
    }
    {
        Canvas c(256, 256);
        HarbourScene(c, 150, 70);
        c.Save(out + "/icon_harbour_haul.png");
    }
    {
        Canvas c(256, 256);
        FireScene(c, 170, 80);
        c.Save(out + "/icon_fire_brigade.png");
    }
    // Interstitial pictures.
    {
        Canvas c(1280, 720);
        RotorRushScene(c, 560, 330, -0.18f);
        c.Save(out + "/interstitial_rotor_rush.png");
    }
    {
        Canvas c(1280, 720);
        HarbourScene(c, 420, 200);
        c.Save(out + "/interstitial_harbour_haul.png");
    }
    {
        Canvas c(1280, 720);
        FireScene(c, 760, 230);
        c.Save(out + "/interstitial_fire_brigade.png");
    }
    // A rewarded video's frames: the helicopter crosses the canyon.
    for (int i = 0; i < 4; ++i) {
        Canvas c(1280, 720);
        // Over the four frames the helicopter goes from (250, 420) to (1030, 210) while its tilt
        // eases from -0.25 to -0.01. The file names count from 1.
        RotorRushScene(c, 250.0f + 260.0f * float(i), 420.0f - 70.0f * float(i), -0.25f + 0.08f * float(i));
        c.Save(out + "/video_rotor_rush_" + std::to_string(i + 1) + ".png");
    }
    // House ads: square pictures with their own titles (the slots show only the picture).
    struct House {
        const char* file;
        const char* title;
        const char* tag;
        int scene;
        // Must agree with the extension in file, as it alone selects the format.
        bool jpeg;
    };
    for (House hse : {House{"house_rotor_rush.png", "ROTOR RUSH", "FREE", 0, false},
                      House{"house_harbour_haul.jpg", "HARBOUR HAUL", "NEW", 1, true},
                      House{"house_fire_brigade.png", "FIRE BRIGADE", "TOP", 2, false}}) {
        Canvas c(512, 512);
        if (hse.scene == 0) RotorRushScene(c, 250, 230, -0.15f);
        if (hse.scene == 1) HarbourScene(c, 300, 150);
        if (hse.scene == 2) FireScene(c, 330, 170);
        // Covers y from 418 down past the bottom edge. It goes over the finished scene and before
        // the title, which stands on it.
        c.Box(256, 470, 256, 52, Hex(0x111820));
        bold.Draw(c, hse.title, 256, 487, 46, Hex(0xffffff), true);
        Badge(c, bold, hse.tag, 440, 62, 34, Hex(0x1a1a1a), Hex(0xffd21f));
        c.Save(out + "/" + hse.file, hse.jpeg);
    }
    return 0;
}
