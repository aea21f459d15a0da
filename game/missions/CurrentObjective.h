#pragma once
// What the player must reach now in the level in play, read from the level's own objects:
// the next ring, the pick point, the water or the fire, the container or the drop pad, the
// cylinder pad, the chased car, the target, and at the end the finish pad. The cameras frame
// it, the level's opening shot shows it, and the autopilot's runs measure how often it is in
// view.

#include "core/Math.h"
#include "scene/Handle.h"
#include "scene/Object.h"

namespace skylift {

class LevelHandler;

struct Objective {
    enum class Kind { None, Ring, Pad, PickPoint, Water, Fire, Container, Drop, Vehicle, Target };
    Kind kind = Kind::None;
    sky::Handle<sky::Object> object;
    /// Where it shows: the centre of a ring, a vehicle or the flames, the top of a pad, the
    /// nearest point of the water's surface.
    sky::Vec3 point{0};
    /// Reached by coming down over it (pads, pick points, drop pads, containers, water, fire).
    bool fromAbove = false;

    explicit operator bool() const { return kind != Kind::None && object.Get() != nullptr; }
    /// Same objective (a water source counts as one place wherever its nearest point is).
    bool SameAs(const Objective& other) const {
        return kind == other.kind && object.Get() == other.object.Get();
    }
};

/// The objective of the level in play (none in free flight or once the level has ended),
/// worked out once per frame.
Objective CurrentObjective();
/// The objective of a given level, for a helicopter at `heli` (not remembered).
Objective ObjectiveOf(const LevelHandler& level, sky::Vec3 heli);

}  // namespace skylift
