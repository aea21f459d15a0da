#include "ui/Image.h"

#include <algorithm>
#include <cmath>

#include "scene/Object.h"

namespace sky {

void Image::Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling&) const {
    if (color.a <= 0) return;  // invisible hit areas draw nothing
    UiImageStyle style;
    style.color = color;
    style.sprite = sprite;
    style.fill = fillMethod;
    style.fillAmount = std::isnan(fillAmount) ? 0.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    style.rotation = GetTransform().EulerAngles().z;
    painter.DrawImage(rect, style);
}

SKY_REGISTER(Image) {
    r.Base<Graphic>();
    r.Field("sprite", &Image::sprite);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillAmount", &Image::fillAmount);
    r.Method("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace sky
