/*
 * Registers the colour and raycast flag that drawing widgets share.
 */
#include "ui/Graphic.h"

#include "reflect/Reflect.h"

namespace sky {

SKY_REGISTER(Graphic) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace sky
