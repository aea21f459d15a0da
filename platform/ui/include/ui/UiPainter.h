#pragma once
// What the UI needs from a renderer to draw itself. The window's renderer implements it;
// headless runs use no painter (or a recording one in tests).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Math.h"

namespace sky {

/// A rectangle in window pixels, origin top-left.
struct UiRect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 Size() const { return max - min; }
};

/// The two rectangles share some area (touching edges do not count).
inline bool Overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

struct UiImageStyle {
    Color color;
    /// A built-in sprite ("" plain, "circle", "ring", "rounded", "star", "arrow", "triangle",
    /// "gradient") or a picture under assets/sprites/ by name.
    std::string sprite;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;  ///< 0..1 along the fill method
    float rotation = 0;    ///< degrees, about the rectangle's centre
};

/// The built-in sprites, in the order of their kinds ("" is a plain rectangle).
inline constexpr std::string_view kBuiltInSprites[] = {"",     "circle", "ring",     "rounded",
                                                       "star", "arrow",  "triangle", "gradient"};
/// True when a sprite name is built in or names a picture under assets/sprites/ (looked at,
/// not read; needs no renderer).
bool SpriteExists(std::string_view name);

class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void Begin(Vec2 windowSize) = 0;
    virtual void DrawImage(const UiRect& rect, const UiImageStyle& style) = 0;
    virtual void DrawText(const UiRect& rect, std::string_view text, float pixelSize, Color color,
                          TextAlign align) = 0;
    /// Draws a render texture (a camera's target) by its id; 0 draws nothing.
    virtual void DrawTexture(const UiRect& rect, uint32_t textureId, Color tint) = 0;
    /// Width and height of text at that size, in pixels.
    virtual Vec2 MeasureText(std::string_view text, float pixelSize) = 0;
    virtual void End() = 0;
};

/// The painter the UI system draws with (null when nothing draws the UI).
UiPainter* CurrentUiPainter();
void SetCurrentUiPainter(UiPainter* painter);

}  // namespace sky
