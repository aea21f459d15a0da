/*
 * Settles which texture to show each time it draws, and paints it tinted into the rectangle.
 */
#include "ui/RawImage.h"

#include "reflect/Reflect.h"
#include "scene/Object.h"
#include "ui/TextureSource.h"

namespace sky {

uint32_t RawImage::TextureId() const {
    // The first texture source found decides, even if its id is 0; textureId_ counts when there is
    // none.
    if (Object* source = textureSource.Get())
        for (Component* c : source->GetComponents<Component>())
            if (auto* t = dynamic_cast<TextureSource*>(c)) return t->TextureId();
    return textureId_;
}

void RawImage::Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling&) const {
    uint32_t id = TextureId();
    if (id != 0) painter.DrawTexture(rect, id, color);
}

SKY_REGISTER(RawImage) {
    r.Base<Graphic>();
    r.Field("textureSource", &RawImage::textureSource);
}

}  // namespace sky
