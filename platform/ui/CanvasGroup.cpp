/*
 * Multiplies the alphas of enabled groups from an object up to its root, each clamped to 0..1: 0.5
 * inside 0.5 gives 0.25.
 */
#include "ui/CanvasGroup.h"

#include <algorithm>

#include "scene/Object.h"

namespace sky {

SKY_REGISTER(CanvasGroup) { r.Field("alpha", &CanvasGroup::alpha); }

float GroupAlpha(const Object& object) {
    float alpha = 1;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (const auto* group = t->GetObject().GetComponent<CanvasGroup>(); group && group->Enabled())
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    return alpha;
}

}  // namespace sky
