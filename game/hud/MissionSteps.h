#pragma once
// Where the player is in a level's mission, read from the mission's own objects: the step that
// the HUD's objective line names (an index into LevelHandler::steps) and, where a step repeats,
// how many are done of how many. The steps of each mission type, by index:
//
//   checkpoint rings   0 fly the rings (rings passed of all)   1 land on the finish
//   containers         0 take a container (delivered of all)   1 carry it to a drop point   2 land
//   rescue             0 fly to the people (aboard of all)      1 in a pick-up volume: lower the
//                      ladder   2 someone climbs aboard   3 all aboard: land on the finish
//   fire               0 fill the tank   1 full: fly to the fire and open the water
//                      2 the water runs: keep it on the flames
//   chase              0 follow the car   1 past the danger distance behind it: close in
//                      2 past the danger distance ahead of it: wait for it
//   police chase       0 past the capture distance: close in   1 near: the meter fills
//   ship               0 fly out to the ship   1 near its pad: land on it
//   tank, combat       0 close in until the reticle locks on   1 locked: fire
//   oxygen             0 land on a pad (pads loaded of all)   1 wait while the cylinders load
//                      2 land on the finish
//
// The level's first set mission flag decides its type, in LevelSuccess's order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/Handle.h"
#include "scene/Object.h"

namespace skylift {

class ChaseableCar;
class LevelHandler;
class OxygenCylinderPickPoint;
class PickPointHandler;

struct MissionStep {
    size_t index = 0;
    /// For a step that repeats (rings, containers, people, pads): done so far of `total`;
    /// total is 0 on the other steps.
    int32_t done = 0;
    int32_t total = 0;

    bool operator==(const MissionStep&) const = default;
};

/// Follows one level's mission; the level's mission objects are looked up once per level.
class MissionSteps {
public:
    /// The step the level's mission is on now.
    MissionStep Current(const LevelHandler& level);

private:
    void Gather(const LevelHandler& level);

    sky::Handle<LevelHandler> level_;
    std::vector<sky::Handle<PickPointHandler>> picks_;
    std::vector<sky::Handle<OxygenCylinderPickPoint>> pads_;
    std::vector<sky::Handle<sky::Object>> finishes_;
    sky::Handle<ChaseableCar> car_;
};

/// How many steps the level's mission type has (the length its `steps` list should have).
size_t StepCount(const LevelHandler& level);

/// Nearer than this (along the ground) to a ship's pad, the ship level's line says to land.
inline constexpr float kShipPadNear = 80;

}  // namespace skylift
