#pragma once
// A text label drawn inside its rectangle.

#include <string>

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

    void SetText(const std::string& value) { text = value; }

    void Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const override;
};

}  // namespace sky
