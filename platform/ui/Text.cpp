#include "ui/Text.h"

#include <algorithm>

namespace sky {

void Text::Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const {
    if (text.empty() || color.a <= 0 || !(fontSize > 0)) return;
    float pixelSize = fontSize * scaling.Scale();
    painter.DrawText(rect, text, pixelSize, color, alignment);
    if (bold) {
        float offset = std::max(1.0f, pixelSize / 32);
        UiRect shifted{rect.min + Vec2(offset, 0), rect.max + Vec2(offset, 0)};
        painter.DrawText(shifted, text, pixelSize, color, alignment);
    }
}

SKY_REGISTER(Text) {
    r.Base<Graphic>();
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
    r.Field("bold", &Text::bold);
    r.Method("SetText", &Text::SetText);
}

}  // namespace sky
