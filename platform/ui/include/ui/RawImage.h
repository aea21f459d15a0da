#pragma once
// Shows a render texture: the one of a texture source (a component on the object that
// `textureSource` names), or else a texture id set from code.

#include <cstdint>

#include "scene/Handle.h"
#include "ui/Graphic.h"

namespace sky {

class RawImage : public Graphic {
public:
    /// An object with a component that implements TextureSource.
    Handle<Object> textureSource;

    void SetTextureId(uint32_t id) { textureId_ = id; }
    /// The source's texture when there is one, else the id set from code (0: nothing).
    uint32_t TextureId() const;

    /// The colour tints the texture.
    void Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const override;

private:
    uint32_t textureId_ = 0;
};

}  // namespace sky
