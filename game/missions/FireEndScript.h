#pragma once
// A fire (its object is tagged "fire"): its health and the flame and smoke objects that go out
// as the water stream puts it out. The stream (DetectFire) does the dousing; the fire keeps
// whether it has started going out and whether it is out.

#include <utility>
#include <vector>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class FireEndScript : public sky::Component {
public:
    /// Flame and smoke objects, switched off first to last.
    std::vector<sky::Handle<sky::Object>> FirePrticles;
    float FireHealth = 100;

    /// True the first time only: the flame objects' schedule starts with the first touch.
    bool StartGoingOut() { return !std::exchange(goingOut_, true); }
    /// True the first time only: a fire goes out once.
    bool PutOut() { return !std::exchange(out_, true); }

private:
    bool goingOut_ = false;
    bool out_ = false;
};

}  // namespace skylift
