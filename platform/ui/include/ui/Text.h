#pragma once
// A text label drawn inside its rectangle. Lines break at spaces to stay within the
// rectangle's width (a word wider than the rectangle keeps its own line); a label that asks
// for it also shrinks until the whole text fits the rectangle.

#include <functional>
#include <string>
#include <string_view>

#include "reflect/Reflect.h"
#include "ui/Graphic.h"

namespace sky {

template <>
struct EnumNames<TextAlign> {
    static constexpr std::pair<const char*, TextAlign> kValues[] = {
        {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
        {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
        {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
        {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
        {"LowerRight", TextAlign::LowerRight}};
};

/// Width and height of a text (lines split at '\n') at a pixel size.
using TextMeasure = std::function<Vec2(std::string_view text, float pixelSize)>;

/// Breaks a text into lines no wider than maxWidth by replacing spaces with line feeds.
/// Line feeds already in the text stay; a single word wider than maxWidth stays whole.
std::string WrapText(std::string_view text, float maxWidth, float pixelSize, const TextMeasure& measure);

/// How a label is drawn in a given rectangle: its lines and its pixel size.
struct TextLayout {
    std::string lines;
    float pixelSize = 0;
    /// Size of the laid-out text in pixels.
    Vec2 size{0};
    /// True when the text lies within the rectangle.
    bool fits = true;
};

class Text : public Graphic {
public:
    /// Labels let pointers through to what lies below unless told otherwise.
    Text() { raycastTarget = false; }

    std::string text;
    /// Height of the text in canvas units (scaled with the canvas).
    float fontSize = 36;
    TextAlign alignment = TextAlign::MiddleCenter;
    /// Drawn twice, a pixel or so apart, since painters have one weight.
    bool bold = false;
    /// Breaks lines at spaces to keep within the rectangle's width.
    bool wrap = true;
    /// Shrinks the text, down to minFontSize, until it fits the rectangle.
    bool bestFit = false;
    float minFontSize = 14;

    void SetText(const std::string& value) { text = value; }

    /// The lines and size this label is drawn with in a rectangle of rectSize pixels.
    TextLayout LayOut(Vec2 rectSize, float canvasScale, const TextMeasure& measure) const;

    void Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const override;

private:
    // The last layout, reused while nothing it depends on changes (labels draw every frame).
    struct CacheKey {
        const UiPainter* painter = nullptr;
        std::string text;
        Vec2 rect{-1};
        float scale = 0, fontSize = 0, minFontSize = 0;
        bool wrap = false, bestFit = false;
        bool operator==(const CacheKey&) const = default;
    };
    mutable CacheKey cacheKey_;
    mutable TextLayout cached_;
};

}  // namespace sky
