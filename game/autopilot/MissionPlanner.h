#pragma once
// What the autopilot does next in a level: it reads the level's objects (rings, the gold star,
// finish pads, and the mission objects of each mission type) and the HUD, keeps a route
// through them, and hands out one leg to fly at a time, plus the mission buttons to tap:
//
//   rings       through each in turn, the star where it costs the least detour, then the pad
//   rescue      hover over each pick point, lower the ladder when its button shows, then land
//   fire        fill the tank low over the water, hover over the fire and open the tank
//   cargo       come down on each container, take it to a free drop point and set it down
//   oxygen      land on each cylinder pad and wait while it loads, then land at the finish
//   chase       stay behind the chased car (a police chase a little closer)
//   combat      stand off the target facing it, fire whenever the lock holds
//
// The star is taken in every level whose third star it earns.

#include <string>
#include <vector>

#include "autopilot/PilotFlight.h"
#include "scene/Handle.h"

namespace sky {
class Object;
class Rigidbody;
}  // namespace sky

namespace skylift {
class HelicopterController;
class LevelHandler;
}  // namespace skylift

namespace skylift::autopilot {

class PilotTerrain;

/// A leg and how close to the goal the flight may come down from its cruising height.
struct Plan {
    Leg leg;
    /// The last metres before the goal are left out of the obstacle check (a pad or a marker
    /// to come down on stands there itself).
    float endRadius = 0;
    /// Extra height kept over obstacles (a load hanging under the helicopter).
    float extraClearance = 0;
    /// Buttons to tap this frame (by object).
    std::vector<sky::Object*> taps;
    /// What the plan is doing, for the log.
    std::string activity;
};

/// What the planner sees of the helicopter this frame.
struct Pilot {
    const HeliState& state;
    const HelicopterController& heli;
    const sky::Rigidbody* body;
    PilotTerrain& terrain;
    float frameTime;
};

class MissionPlanner {
public:
    /// A level has just started: reads its objects and orders them into a route.
    void Begin(const LevelHandler& level, const HeliState& s);
    /// No level: nothing planned.
    void Clear();

    /// The next leg, or false when the level has nothing left to do.
    bool Next(const Pilot& pilot, Plan& plan);

private:
    enum class Kind { Ring, Star, Finish, PickPoint, Water, Fire, Container, OxygenPad, Chase, Target };
    struct Stop {
        Kind kind;
        sky::Handle<sky::Object> object;
        /// Where the way to this stop began: rings are flown at along that line, which the
        /// level leaves clear.
        sky::Vec3 from{0};
        bool begun = false;
    };

    bool Done(const Stop& stop, const Pilot& p) const;
    sky::Vec3 Where(const Stop& stop) const;
    void PlanRing(Stop& stop, const Pilot& p, Plan& plan);
    void PlanPickPoint(const Stop& stop, const Pilot& p, Plan& plan);
    void PlanWater(const Stop& stop, const Pilot& p, Plan& plan);
    void PlanFire(const Stop& stop, const Pilot& p, Plan& plan);
    void PlanContainer(const Stop& stop, const Pilot& p, Plan& plan);
    void PlanChase(const Stop& stop, const Pilot& p, Plan& plan);
    void PlanTarget(const Stop& stop, const Pilot& p, Plan& plan);
    /// Puts the star where it costs the shortest detour, before the stop that ends the level.
    void InsertStar(sky::Object* star, sky::Vec3 start);
    /// The stop after stop i that is still to do, for the speed through a ring.
    const Stop* After(size_t i, const Pilot& p) const;
    /// The velocity of a moving stop, from where it was the frame before.
    sky::Vec3 VelocityOf(const sky::Object& o, float frameTime);

    sky::Handle<LevelHandler> level_;
    std::vector<Stop> route_;
    /// Drop points a container was set down on.
    std::vector<sky::Handle<sky::Object>> usedDrops_;
    sky::Handle<sky::Object> dropping_;
    int delivered_ = 0;
    /// The tank was filled and has not run dry since.
    bool filled_ = false;
    double lastShot_ = -1e9;
    sky::Handle<sky::Object> tracked_;
    sky::Vec3 trackedAt_{0};
    sky::Vec3 trackedVelocity_{0};
};

/// Lands on a point: hovers over it, then comes down gently. `top` is the surface to land on;
/// `moving` its velocity (a ship's deck), kept pace with all the way down.
Plan LandOn(sky::Vec3 top, const HeliState& s, const std::string& what, sky::Vec3 moving = sky::Vec3(0));

}  // namespace skylift::autopilot
