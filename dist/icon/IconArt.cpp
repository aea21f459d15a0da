// The game's icon: a yellow rescue helicopter on a sky-blue badge. The shapes below are the one
// source of the artwork, drawn as pixels (the PNGs, the window's icon) or written as an SVG.

#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace skylift {

namespace {

// Draws one list of shapes in two ways. For pixels, each sample point is tested against the whole
// list, the last shape that covers it gives the colour, and a pixel's samples are averaged. For
// SVG, the same list is written in the same order as elements scaled to 512 units. A changed shape
// therefore reaches both outputs, while a new kind needs a case both in the coverage test and in
// the SVG writer.
struct Rgb {
    float r, g, b;
};

Rgb Hex(unsigned v) {
    return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255};
}

// Eight bytes just fit the hash, six digits and the terminator; the mask keeps the number to six
// digits.
std::string HexText(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", v & 0xffffff);
    return s;
}

// Coordinates are fractions of the icon's side, origin top-left, y down.
struct Point {
    float x, y;
};

enum class Kind { Badge, Capsule, Ellipse, Polygon };

struct Shape {
    Kind kind;
    // Unused for the badge, which both outputs fill with the sky gradient.
    unsigned color;
    // For the badge, the top-left and bottom-right corners.
    std::vector<Point> points;  ///< capsule: the two ends; ellipse: centre, radii; polygon: corners
    float radius = 0;           ///< capsule: half its thickness; badge: corner radius
};

constexpr unsigned kSkyTop = 0x5cc2ff, kSkyBottom = 0x1c6fd1;
constexpr unsigned kYellow = 0xffd21f, kNavy = 0x13263a, kGlass = 0xc4ecff;
constexpr float kBadgeInset = 0.04f;

// Back to front.
const std::vector<Shape>& Shapes() {
    // The cabin comes after the mast, boom and struts because it hides their inner ends; the
    // window must follow the cabin to be seen.
    static const std::vector<Shape> shapes = {
        {Kind::Badge, 0, {{kBadgeInset, kBadgeInset}, {1 - kBadgeInset, 1 - kBadgeInset}}, 0.2f},
        {Kind::Capsule, kNavy, {{0.10f, 0.25f}, {0.80f, 0.25f}}, 0.03f},   // main rotor
        {Kind::Capsule, kNavy, {{0.45f, 0.25f}, {0.45f, 0.38f}}, 0.032f},  // mast
        {Kind::Polygon, kYellow, {{0.56f, 0.43f}, {0.86f, 0.41f}, {0.87f, 0.48f}, {0.58f, 0.59f}}},  // boom
        {Kind::Polygon, kYellow, {{0.80f, 0.42f}, {0.85f, 0.27f}, {0.92f, 0.27f}, {0.90f, 0.48f}}},  // fin
        {Kind::Capsule, kNavy, {{0.34f, 0.60f}, {0.32f, 0.75f}}, 0.02f},                             // struts
        {Kind::Capsule, kNavy, {{0.52f, 0.60f}, {0.54f, 0.75f}}, 0.02f},
        {Kind::Capsule, kNavy, {{0.22f, 0.75f}, {0.68f, 0.75f}}, 0.026f},  // skid
        {Kind::Capsule, kNavy, {{0.22f, 0.75f}, {0.16f, 0.70f}}, 0.026f},  // its upturned nose
        {Kind::Ellipse, kYellow, {{0.42f, 0.50f}, {0.24f, 0.16f}}},        // cabin
        {Kind::Ellipse, kGlass, {{0.33f, 0.46f}, {0.085f, 0.065f}}},       // window
    };
    return shapes;
}

// Projects p onto the line and clamps to the segment, which gives capsules round ends. For the
// main rotor, a point at (0.90, 0.25) has t = 1.14, clamped to 1, so its distance is 0.10. A
// segment of no length measures from a.
float SegmentDistance(Point p, Point a, Point b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.f, 1.f) : 0;
    float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Counts the edges crossed by a ray going right from p; an odd count is inside. An edge counts
// only if its ends differ in the y test, so a shared corner is not counted twice and the division
// is never by zero.
bool InPolygon(Point p, const std::vector<Point>& v) {
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    return inside;
}

bool InBadge(Point p, const Shape& s) {
    Point lo = s.points[0], hi = s.points[1];
    float r = s.radius;
    // The nearest point of the rectangle shrunk by the radius. At (0.05, 0.05) it is (0.24, 0.24),
    // and 2 * 0.19² = 0.072 exceeds 0.2² = 0.04, so the corner is cut off. The radius must not
    // exceed half a side, or the clamp's bounds cross.
    float cx = std::clamp(p.x, lo.x + r, hi.x - r), cy = std::clamp(p.y, lo.y + r, hi.y - r);
    float dx = p.x - cx, dy = p.y - cy;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && dx * dx + dy * dy <= r * r;
}

bool Covers(const Shape& s, Point p) {
    switch (s.kind) {
        case Kind::Badge:
            return InBadge(p, s);
        case Kind::Capsule:
            return SegmentDistance(p, s.points[0], s.points[1]) <= s.radius;
        case Kind::Ellipse: {
            // Scaling by the radii turns the ellipse into a unit circle; neither radius may be
            // zero.
            float dx = (p.x - s.points[0].x) / s.points[1].x, dy = (p.y - s.points[0].y) / s.points[1].y;
            return dx * dx + dy * dy <= 1;
        }
        case Kind::Polygon:
            return InPolygon(p, s.points);
    }
    return false;
}

Rgb ColorAt(const Shape& s, Point p) {
    if (s.kind != Kind::Badge) return Hex(s.color);
    // The badge's sky fades from light at the top to deep blue at the bottom.
    float t = std::clamp((p.y - kBadgeInset) / (1 - 2 * kBadgeInset), 0.f, 1.f);
    // t spans the badge's height, not the icon's, as the SVG gradient spans its rectangle.
    Rgb a = Hex(kSkyTop), b = Hex(kSkyBottom);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

// Each pixel averages a grid of samples, so edges are smooth at every size.
std::vector<unsigned char> DrawIconRgba(int size) {
    // Small icons get 64 samples a pixel, larger ones 16, which limits the work as the pixels
    // multiply.
    const int grid = size <= 64 ? 8 : 4;
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx) {
                    Point p{(float(x) + (float(sx) + 0.5f) / float(grid)) / float(size),
                            (float(y) + (float(sy) + 0.5f) / float(grid)) / float(size)};
                    const Shape* top = nullptr;
                    // No early exit: a later shape lies in front and must replace the earlier
                    // match.
                    for (const Shape& s : Shapes())
                        if (Covers(s, p)) top = &s;
                    if (!top) continue;
                    Rgb c = ColorAt(*top, p);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += 1;
                }
            unsigned char* out = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // Without a covered sample the pixel keeps its initial zeros, and the division by zero
            // is avoided.
            if (a > 0) {
                // Colours are kept unpremultiplied: the mean over the covered samples.
                out[0] = (unsigned char)std::lround(r / a * 255);
                out[1] = (unsigned char)std::lround(g / a * 255);
                out[2] = (unsigned char)std::lround(b / a * 255);
            }
            // Alpha is the covered share: 16 of 64 samples give 63.75, rounded to 64.
            out[3] = (unsigned char)std::lround(a / float(grid * grid) * 255);
        }
    return rgba;
}

namespace {

// Turns a fraction of the side into SVG units: 0.04 becomes 20.48.
std::string Num(float v) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", double(v) * 512);
    return s;
}

}  // namespace

bool WriteIconSvg(const std::string& path) {
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
        << "  <defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        << "<stop offset=\"0\" stop-color=\"" << HexText(kSkyTop) << "\"/><stop offset=\"1\" stop-color=\""
        << HexText(kSkyBottom) << "\"/></linearGradient></defs>\n";
    for (const Shape& s : Shapes()) {
        const std::string fill = HexText(s.color);
        switch (s.kind) {
            case Kind::Badge:
                out << "  <rect x=\"" << Num(s.points[0].x) << "\" y=\"" << Num(s.points[0].y)
                    << "\" width=\"" << Num(s.points[1].x - s.points[0].x) << "\" height=\""
                    << Num(s.points[1].y - s.points[0].y) << "\" rx=\"" << Num(s.radius)
                    << "\" fill=\"url(#sky)\"/>\n";
                break;
            case Kind::Capsule:
                // A stroke is centred on its line, so its width is twice the radius; round caps
                // match the pixel version's ends.
                out << "  <line x1=\"" << Num(s.points[0].x) << "\" y1=\"" << Num(s.points[0].y) << "\" x2=\""
                    << Num(s.points[1].x) << "\" y2=\"" << Num(s.points[1].y) << "\" stroke=\"" << fill
                    << "\" stroke-width=\"" << Num(2 * s.radius) << "\" stroke-linecap=\"round\"/>\n";
                break;
            case Kind::Ellipse:
                out << "  <ellipse cx=\"" << Num(s.points[0].x) << "\" cy=\"" << Num(s.points[0].y)
                    << "\" rx=\"" << Num(s.points[1].x) << "\" ry=\"" << Num(s.points[1].y) << "\" fill=\""
                    << fill << "\"/>\n";
                break;
            case Kind::Polygon: {
                out << "  <polygon points=\"";
                for (size_t i = 0; i < s.points.size(); ++i)
                    out << (i ? " " : "") << Num(s.points[i].x) << "," << Num(s.points[i].y);
                out << "\" fill=\"" << fill << "\"/>\n";
                break;
            }
        }
    }
    out << "</svg>\n";
    // Closing flushes the buffered text, so the check below also catches a write that fails only
    // then, as well as a failed open.
    out.close();
    if (!out) std::fprintf(stderr, "skylift-icon: cannot write %s\n", path.c_str());
    return bool(out);
}

}  // namespace skylift
