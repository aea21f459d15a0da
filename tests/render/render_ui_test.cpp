// The UI painter drawn for real: sprites, fills, rotation, text and render textures.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "core/Log.h"
#include "render/Font.h"
#include "render/RenderSettings.h"
#include "render/Window.h"

namespace sky::test {
namespace {

// Checks the UI painter by reading back the pixels it leaves on the screen. A test puts its draw
// calls into drawUi, runs Frame() so that they are carried out, then samples the result with
// Pixel() or Painted(). No camera renders here, so whatever the UI leaves alone keeps the sky's
// horizon colour, and that colour is the measure of "nothing drawn". The text tests also question
// the painter's measurements and a Font directly, since sizes and glyph baking can be checked
// without a frame.
class UiPaint : public RenderFixture {
protected:
    /// The empty screen (no camera: the horizon colour).
    Rgb Background() const {
        return {CurrentSky().horizon.r, CurrentSky().horizon.g, CurrentSky().horizon.b};
    }
    // Coordinates are cut to whole pixels. A draw whose colour lies within 0.03 of the horizon
    // colour counts as unpainted, so tests need colours that stand apart from the sky.
    bool Painted(Vec2 p) const { return !Near(Pixel(int(p.x), int(p.y)), Background(), 0.03f); }
};

// Fractions run from (0, 0) at the top left to (1, 1) at the bottom right, y downwards. An empty
// list simply checks nothing for that side.
struct SpriteCase {
    const char* name;
    UiImageStyle style;
    std::vector<Vec2> filled;  ///< points as fractions of the rectangle
    std::vector<Vec2> empty;
};

TEST_F(UiPaint, BuiltInSpritesFillsAndRotation) {
    const Color red{1, 0, 0, 1};
    // Colour is fixed to red because the filled points are compared with {1, 0, 0}; the defaults
    // give an unrotated, completely filled sprite.
    auto style = [&](const char* sprite, FillMethod fill = FillMethod::None, float amount = 1,
                     float rotation = 0) {
        UiImageStyle s;
        s.color = red;
        s.sprite = sprite;
        s.fill = fill;
        s.fillAmount = amount;
        s.rotation = rotation;
        return s;
    };
    // Points sit where neighbouring shapes differ: the centre tells a ring from a circle, and
    // (0.05, 0.05) is about 0.64 from the centre, outside a circle of radius 0.5. Rotation by 90
    // turns anticlockwise, taking the triangle's tip from (0.5, 0.1) to (0.1, 0.5). A vertical
    // fill rises from the bottom, so a quarter covers y above 0.75; a quarter of the radial fill
    // is the upper right quadrant.
    const SpriteCase cases[] = {
        {"plain", style(""), {{0.02f, 0.02f}, {0.5f, 0.5f}, {0.98f, 0.98f}}, {}},
        {"circle", style("circle"), {{0.5f, 0.5f}, {0.5f, 0.05f}}, {{0.05f, 0.05f}, {0.95f, 0.95f}}},
        {"ring", style("ring"), {{0.5f, 0.07f}, {0.07f, 0.5f}}, {{0.5f, 0.5f}, {0.04f, 0.04f}}},
        {"rounded", style("rounded"), {{0.5f, 0.5f}, {0.5f, 0.02f}}, {{0.01f, 0.01f}}},
        {"star", style("star"), {{0.5f, 0.5f}, {0.5f, 0.06f}}, {{0.5f, 0.95f}, {0.1f, 0.1f}}},
        {"triangle up", style("triangle"), {{0.5f, 0.1f}, {0.05f, 0.95f}}, {{0.1f, 0.1f}, {0.9f, 0.1f}}},
        {"arrow up", style("arrow"), {{0.5f, 0.05f}, {0.5f, 0.9f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}}},
        {"triangle turned left",
         style("triangle", FillMethod::None, 1, 90),
         {{0.1f, 0.5f}, {0.95f, 0.05f}},
         {{0.1f, 0.1f}, {0.1f, 0.9f}}},
        {"horizontal half",
         style("", FillMethod::Horizontal, 0.5f),
         {{0.1f, 0.5f}, {0.45f, 0.5f}},
         {{0.6f, 0.5f}, {0.95f, 0.5f}}},
        {"vertical quarter",
         style("", FillMethod::Vertical, 0.25f),
         {{0.5f, 0.9f}},
         {{0.5f, 0.6f}, {0.5f, 0.1f}}},
        {"radial quarter",
         style("", FillMethod::Radial, 0.25f),
         {{0.75f, 0.25f}},
         {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {"radial empty", style("circle", FillMethod::Radial, 0), {}, {{0.5f, 0.5f}, {0.75f, 0.25f}}},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UiRect rect{{100, 40}, {220, 160}};
        // The lambda holds rect and c by reference, so Frame() has to run within the same pass of
        // the loop.
        drawUi = [&](UiPainter& p) { p.DrawImage(rect, c.style); };
        Frame();
        Save(std::string("ui_sprite_") + c.name);
        // Turns a fraction into screen pixels: the rectangle is 120 wide and high, so (0.5, 0.05)
        // becomes (160, 46).
        auto at = [&](Vec2 f) { return rect.min + f * rect.Size(); };
        for (Vec2 f : c.filled) {
            EXPECT_TRUE(Near(Pixel(int(at(f).x), int(at(f).y)), {1, 0, 0}, 0.1f))
                << "at " << f.x << ", " << f.y;
        }
        for (Vec2 f : c.empty) EXPECT_FALSE(Painted(at(f))) << "at " << f.x << ", " << f.y;
        EXPECT_FALSE(Painted({20, 20})) << "nothing outside the rectangle";
    }
}

// Kinds that share a shader program are drawn in one batch, each telling its shape and fill by
// its vertices: drawn side by side in one frame, none takes another's shape.
TEST_F(UiPaint, SpritesSharingAProgramKeepTheirShapesInOneBatch) {
    const Color red{1, 0, 0, 1};
    auto style = [&](const char* sprite, FillMethod fill = FillMethod::None, float amount = 1) {
        UiImageStyle s;
        s.color = red;
        s.sprite = sprite;
        s.fill = fill;
        s.fillAmount = amount;
        return s;
    };
    // The order mixes shapes and fills on purpose: a ring drawn with the circle's shape would fill
    // its centre, and a plain rectangle drawn with a neighbour's shape would lose its corners.
    const SpriteCase cases[] = {
        {"circle", style("circle"), {{0.5f, 0.5f}}, {{0.05f, 0.05f}}},
        {"ring", style("ring"), {{0.5f, 0.07f}}, {{0.5f, 0.5f}}},
        {"ring, left half", style("ring", FillMethod::Horizontal, 0.5f), {{0.07f, 0.5f}}, {{0.93f, 0.5f}}},
        {"circle, bottom quarter",
         style("circle", FillMethod::Vertical, 0.25f),
         {{0.5f, 0.9f}},
         {{0.5f, 0.3f}}},
        {"star", style("star"), {{0.5f, 0.5f}}, {{0.5f, 0.95f}, {0.1f, 0.1f}}},
        {"arrow", style("arrow"), {{0.5f, 0.9f}}, {{0.1f, 0.9f}}},
        {"triangle", style("triangle"), {{0.05f, 0.95f}}, {{0.1f, 0.1f}}},
        {"plain", style(""), {{0.05f, 0.05f}, {0.95f, 0.95f}}, {}},
    };
    // Lays the cases out in rows of four, 60 pixel squares with gaps so that none overlaps
    // another. Case 5, the arrow, gets column 1 and row 1: from (85, 100) to (145, 160).
    auto rectOf = [](int i) {
        const Vec2 min{10.0f + 75.0f * float(i % 4), 10.0f + 90.0f * float(i / 4)};
        return UiRect{min, min + Vec2(60)};
    };
    // All cases go into one drawUi call, hence one frame; a frame for each would not show one
    // sprite's shape leaking into the next.
    drawUi = [&](UiPainter& p) {
        for (int i = 0; i < int(std::size(cases)); ++i) p.DrawImage(rectOf(i), cases[i].style);
    };
    Frame();
    Save("ui_sprite_batch");
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        const UiRect rect = rectOf(i);
        auto at = [&](Vec2 f) { return rect.min + f * rect.Size(); };
        for (Vec2 f : cases[i].filled)
            EXPECT_TRUE(Near(Pixel(int(at(f).x), int(at(f).y)), {1, 0, 0}, 0.1f))
                << "at " << f.x << ", " << f.y;
        for (Vec2 f : cases[i].empty) EXPECT_FALSE(Painted(at(f))) << "at " << f.x << ", " << f.y;
    }

    // The gradient goes from its colour at the top to 60 % of it at the bottom.
    const UiRect rect{{100, 40}, {220, 160}};
    drawUi = [&](UiPainter& p) { p.DrawImage(rect, style("gradient")); };
    Frame();
    EXPECT_TRUE(Near(Pixel(160, 42), {1, 0, 0}, 0.05f));
    // Row 158 is 118/120 of the way down, where an even fall to 60 % gives about 0.607, inside the
    // tolerance.
    EXPECT_TRUE(Near(Pixel(160, 158), {0.6f, 0, 0}, 0.05f));
}

TEST_F(UiPaint, TextIsMeasuredAlignedAndDrawnInItsColour) {
    UiPainter* painter = CurrentUiPainter();
    ASSERT_TRUE(painter);
    Vec2 small = painter->MeasureText("Altitude", 20), large = painter->MeasureText("Altitude", 40);
    EXPECT_GT(small.x, 40);
    EXPECT_NEAR(large.x, small.x * 2, 1.0f);
    EXPECT_NEAR(large.y, small.y * 2, 1.0f);
    Vec2 twoLines = painter->MeasureText("Fuel\nAltitude", 20);
    // The width of several lines is that of the widest, here "Altitude", not the sum.
    EXPECT_FLOAT_EQ(twoLines.x, small.x);
    EXPECT_NEAR(twoLines.y, small.y * 2, 0.01f);
    // Empty text has no height either, not even that of one line.
    EXPECT_EQ(painter->MeasureText("", 20), Vec2(0));

    struct Case {
        TextAlign align;
        bool left, right;  ///< whether ink lands in the left / right third of the box
    };
    for (Case c : {Case{TextAlign::MiddleLeft, true, false}, Case{TextAlign::MiddleRight, false, true}}) {
        const UiRect box{{10, 60}, {310, 140}};
        drawUi = [&](UiPainter& p) { p.DrawText(box, "MMM", 30, Color{0, 0, 0, 1}, c.align); };
        Frame();
        Save(c.left ? "ui_text_left" : "ui_text_right");
        // Looks for any dark pixel in columns x0 up to but not including x1, over the box's rows.
        // The text is black, so brightness under 0.2 separates it from the sky. The box is 300
        // wide, so its outer thirds are 10 to 110 and 210 to 310.
        auto inkIn = [&](int x0, int x1) {
            for (int y = 60; y < 140; ++y)
                for (int x = x0; x < x1; ++x)
                    if (Pixel(x, y).Brightness() < 0.2f) return true;
            return false;
        };
        EXPECT_EQ(inkIn(10, 110), c.left);
        EXPECT_EQ(inkIn(210, 310), c.right);
        bool inkAbove = false;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < kWidth; ++x) inkAbove = inkAbove || Pixel(x, y).Brightness() < 0.2f;
        EXPECT_FALSE(inkAbove) << "text stays in its box, middle-aligned";
    }
}

TEST_F(UiPaint, LinesOfTextFollowEachOtherAtOneLineHeight) {
    UiPainter* painter = CurrentUiPainter();
    ASSERT_TRUE(painter);
    const Vec2 measured = painter->MeasureText("MM\nMM", 30);
    const UiRect box{{10, 20}, {310, 190}};
    drawUi = [&](UiPainter& p) { p.DrawText(box, "MM\nMM", 30, Color{0, 0, 0, 1}, TextAlign::UpperLeft); };
    Frame();
    Save("ui_text_two_lines");
    // Starting values are inverted so that a frame without ink leaves bottom below top, and the
    // ASSERT_GE stops the test before the range checks.
    int top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 10; x < 310; ++x)
            if (Pixel(x, y).Brightness() < 0.2f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 20 + measured.y + 1) << "the second line lies where the measure says, one line below";
    // Two lines measure twice one line, so a single line's ink could span at most about half the
    // measured height; passing 0.6 takes both.
    EXPECT_GT(bottom - top, measured.y * 0.6f) << "and it is drawn";
}

// Characters past Latin-1 (a name, a folder named on screen) are baked into the atlas the first
// time a text holds them, and drawn; what the font lacks is drawn as '?'. The atlas takes the
// Greek and Cyrillic alphabets besides.
TEST_F(UiPaint, CharactersPastLatin1AreBakedWhenFirstUsed) {
    Font font;
    ASSERT_TRUE(font.Load(std::string(SKY_ASSET_DIR) + "/" + kUiFontFile));
    EXPECT_TRUE(font.HasGlyph(U'é'));
    EXPECT_FALSE(font.HasGlyph(U'Ж')) << "not baked before a text needs it";
    std::vector<GlyphQuad> quads;
    font.Layout("Жуков Ωμέγα € 中", 32, &quads, nullptr);
    // Five letters, five letters, the euro sign and the '?' standing in for the last character
    // make 12.
    EXPECT_EQ(quads.size(), 12u) << "every character but the spaces has a quad";
    for (char32_t c : {U'Ж', U'у', U'Ω', U'έ', U'€'}) EXPECT_TRUE(font.HasGlyph(c)) << uint32_t(c);
    EXPECT_FALSE(font.HasGlyph(U'中')) << "DejaVu Sans has no CJK: drawn as '?'";
    EXPECT_EQ(font.Measure("中", 32), font.Measure("?", 32));

    // Capturing has to begin before the large layout below, or its warnings would be missed.
    LogCapture log;
    std::string all;
    for (char32_t c = 0x391; c < 0x450; ++c) {
        // Encodes the character as two UTF-8 bytes, which holds for 0x80 to 0x7ff: 0x391 becomes
        // 0xce 0x91. The closing zero lets the array be appended as a string.
        const char bytes[] = {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f)), 0};
        all += bytes;
    }
    font.Layout(all, 32, &quads, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "the atlas is full";
    EXPECT_TRUE(font.HasGlyph(0x44f));  // я

    // The UI draws them: ink where the letters are.
    drawUi = [&](UiPainter& p) {
        // The painter is not handed the Font used above, so this checks that baking on first use
        // also works on the way to the screen.
        p.DrawText({{10, 40}, {310, 160}}, "ЖЖЖ", 60, Color{0, 0, 0, 1}, TextAlign::MiddleCenter);
    };
    Frame();
    int ink = 0;
    // Each dark pixel adds one, as the comparison converts to 0 or 1.
    for (int y = 40; y < 160; ++y)
        for (int x = 10; x < 310; ++x) ink += Pixel(x, y).Brightness() < 0.2f;
    EXPECT_GT(ink, 500);
}

TEST_F(UiPaint, PictureSpritesComeFromTheSpritesFolderTopRowFirst) {
    UiImageStyle picture;
    // A white tint leaves the picture's own colours unchanged, so they can be compared directly.
    picture.color = Color{1, 1, 1, 1};
    picture.sprite = "render_checker";  // 2 x 2: red, green / blue, white
    const UiRect rect{{100, 40}, {220, 160}};
    drawUi = [&](UiPainter& p) { p.DrawImage(rect, picture); };
    Frame();
    // The sampled quarter points are the centres of the four texels, away from the borders where
    // filtering could blend colours. A picture loaded upside down would swap red with blue and
    // green with white.
    auto at = [&](float fx, float fy) { return Pixel(int(100 + fx * 120), int(40 + fy * 120)); };
    EXPECT_TRUE(Near(at(0.25f, 0.25f), {1, 0, 0}, 0.05f));
    EXPECT_TRUE(Near(at(0.75f, 0.25f), {0, 1, 0}, 0.05f));
    EXPECT_TRUE(Near(at(0.25f, 0.75f), {0, 0, 1}, 0.05f));
    EXPECT_TRUE(Near(at(0.75f, 0.75f), {1, 1, 1}, 0.05f));
}

TEST_F(UiPaint, UnknownTextureIdOrMissingSpriteDrawSafely) {
    UiImageStyle missing;
    missing.color = Color{0, 0, 1, 1};
    missing.sprite = "no_such_picture";
    // The two textures that cannot be found come first in the same frame, so the blue rectangle
    // also shows that later draws still work after them.
    drawUi = [&](UiPainter& p) {
        p.DrawTexture({{0, 0}, {100, 100}}, 0, Color{1, 1, 1, 1});
        p.DrawTexture({{0, 0}, {100, 100}}, 4242, Color{1, 1, 1, 1});
        p.DrawImage({{150, 50}, {250, 150}}, missing);
    };
    Frame();
    EXPECT_FALSE(Painted({50, 50}));
    EXPECT_TRUE(Near(Pixel(200, 100), {0, 0, 1}, 0.05f)) << "a missing picture draws as a plain rectangle";
}

}  // namespace
}  // namespace sky::test
