/*
 * Keeps each enabled text in a shared active list and registers its fields and SetText by name.
 * The destructor also removes the text, covering destruction without a prior OnDisable.
 */
#include "render/WorldText.h"

#include "reflect/Reflect.h"
#include "render/ActiveList.h"

namespace sky {

WorldText::~WorldText() { ActiveList<WorldText>::Remove(this); }

void WorldText::OnEnable() { ActiveList<WorldText>::Add(this); }
void WorldText::OnDisable() { ActiveList<WorldText>::Remove(this); }

SKY_REGISTER(WorldText) {
    r.Field("text", &WorldText::text);
    r.Field("size", &WorldText::size);
    r.Field("color", &WorldText::color);
    r.Field("offset", &WorldText::offset);
    r.Field("drawOnTop", &WorldText::drawOnTop);
    r.Method("SetText", &WorldText::SetText);
}

}  // namespace sky
