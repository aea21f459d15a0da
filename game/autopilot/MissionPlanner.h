#pragma once
// What the autopilot does next in a level: it reads the level's objects (rings, the gold star,
// finish pads, and the mission objects of each mission type) and the HUD, keeps a route
// through them, and hands out one leg to fly at a time, plus the mission buttons to tap.

#include <string>
#include <vector>

#include "autopilot/PilotFlight.h"
#include "scene/Handle.h"

namespace sky {
class Object;
class Transform;
}  // namespace sky

namespace skylift {
class LevelHandler;
}

namespace skylift::autopilot {

class PilotTerrain;

/// A leg and how close to the goal the flight may come down from its cruising height.
struct Plan {
    Leg leg;
    /// The last metres before the goal are left out of the obstacle check (a pad or a marker
    /// to come down on stands there itself).
    float endRadius = 0;
    /// Buttons to tap this frame (by object).
    std::vector<sky::Object*> taps;
    /// What the plan is doing, for the log.
    std::string activity;
};

class MissionPlanner {
public:
    /// A level has just started: reads its objects and orders them into a route.
    void Begin(const LevelHandler& level, const HeliState& s);
    /// No level: nothing planned.
    void Clear();
    bool Active() const { return level_.Get() != nullptr; }

    /// The next leg, or false when the level has nothing left to do.
    bool Next(const HeliState& s, PilotTerrain& terrain, const sky::Object* heliObject, Plan& plan);

private:
    struct Stop {
        enum class Kind { Ring, Star, Finish } kind;
        sky::Handle<sky::Object> object;
        /// Where the way to this stop began (the stop before, or where the helicopter was):
        /// rings are flown at along that line, which the level leaves clear.
        sky::Vec3 from{0};
        bool begun = false;
    };

    sky::Vec3 Where(const Stop& stop) const;
    void PlanRing(Stop& stop, const HeliState& s, Plan& plan);
    void PlanFinish(const Stop& stop, const HeliState& s, PilotTerrain& terrain,
                    const sky::Object* heliObject, Plan& plan);
    /// Puts the star where it costs the shortest detour.
    void InsertStar(sky::Object* star, sky::Vec3 start);
    /// Where the route goes after stop i (its next live stop), for the speed through a ring.
    const Stop* After(size_t i) const;
    /// The stop before stop i that is done (gone), or null.
    const Stop* Before(size_t i) const;

    sky::Handle<LevelHandler> level_;
    std::vector<Stop> route_;
};

/// Lands on a point: hovers over it, then comes down gently. `top` is the surface to land on.
Plan LandOn(sky::Vec3 top, const HeliState& s, const std::string& what);

}  // namespace skylift::autopilot
