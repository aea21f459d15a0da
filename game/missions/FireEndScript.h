#pragma once
// A fire (its object is tagged "fire"): its health and the flame and smoke objects that go out
// as the water stream puts it out. It has no behaviour of its own.

#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class FireEndScript : public sky::Component {
public:
    /// Flame and smoke objects, switched off first to last.
    std::vector<sky::Handle<sky::Object>> FirePrticles;
    float FireHealth = 100;
};

}  // namespace skylift
