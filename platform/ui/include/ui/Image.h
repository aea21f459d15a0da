#pragma once
// A coloured sprite that can be partly filled (fuel gauges, cool-down rings).

#include <string>

#include "reflect/Reflect.h"
#include "ui/Graphic.h"

namespace sky {

template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> kValues[] = {{"None", FillMethod::None},
                                                                     {"Horizontal", FillMethod::Horizontal},
                                                                     {"Vertical", FillMethod::Vertical},
                                                                     {"Radial", FillMethod::Radial}};
};

class Image : public Graphic {
public:
    /// A built-in sprite or a picture by name (see UiImageStyle); "" is a plain rectangle.
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;
    /// 0..1 of the fill method; values outside are clamped when drawn.
    float fillAmount = 1;

    void SetFillAmount(float amount) { fillAmount = amount; }

    /// Also turns with its object's rotation about z (degrees); hits ignore the turn.
    void Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const override;
};

}  // namespace sky
