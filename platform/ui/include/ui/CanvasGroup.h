#pragma once
// Fades a part of a screen as one: every graphic below the group draws with its alpha times the
// group's (times the alpha of the groups above it). A group at 0 draws nothing; it still catches
// pointers, so a finger on faded controls still reaches them.
//
//   {"type": "CanvasGroup", "alpha": 0.5}

#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

class CanvasGroup : public Component {
public:
    float alpha = 1;
};

/// The product of the alphas of the enabled groups on the object and its ancestors.
float GroupAlpha(const Object& object);

}  // namespace sky
