#pragma once
// A level's waypoint guide: an ordered list of waypoints and the guide arrow that turns
// smoothly towards the current one. Mission objects fire a waypoint's event list by number and
// then move the guide on (AdvanceGuide); moving on past the last waypoint removes the guide and
// its arrow.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class Waypoint;

/// Authoring mode of the guide; the game always runs with Off.
enum class Switch : int32_t { Off = 0, On = 1 };

/// One entry of the guide's list.
struct WaypointComponents {
    std::string waypointName = "Waypoint Name";
    sky::Handle<Waypoint> waypoint;
    /// Bound in the scene; fired by WaypointEvent with this entry's number.
    sky::EventList waypointEvent;
};

class WaypointController : public sky::Component {
public:
    /// The first controller that starts (nothing else reads it).
    static WaypointController* WC;

    /// The helicopter, found at the first frame.
    sky::TransformRef player;
    Switch configureMode = Switch::Off;
    /// How fast the arrow's aim follows a new waypoint (factor per second).
    float arrowTargetSmooth = 2;
    /// Length of waypointList while configureMode is Off.
    int32_t TotalWaypoints = 0;
    std::vector<WaypointComponents> waypointList;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnRemove() override;

    /// Fires the event list of waypoint number `waypointEvent` (1-based).
    void WaypointEvent(int waypointEvent);
    /// Makes the next waypoint current; past the last one, removes the arrow and the guide.
    void ChangeTarget();

    /// The waypoint the arrow points at (null before the first frame).
    sky::Transform* CurrentWaypoint() const { return currentWaypoint.Get(); }
    /// The invisible marker that follows the current waypoint; the arrow looks at it.
    sky::Transform* ArrowTarget() const { return arrowTarget.Get(); }
    sky::Transform* Arrow() const { return waypointArrow.Get(); }

private:
    void FindArrow();

    int32_t nextWP = 0;
    sky::TransformRef waypointArrow;
    sky::TransformRef currentWaypoint;
    sky::TransformRef arrowTarget;
    /// The arrow template is tried once: a missing one is reported, not retried every frame.
    bool triedArrowTemplate_ = false;
    /// The arrow was switched off for a cut scene and comes back after it.
    bool hiddenForCutScene_ = false;
};

/// What every mission object does when its objective is met: WaypointEvent(number), then
/// ChangeTarget(). A missing guide is logged and changes nothing.
void AdvanceGuide(WaypointController* guide, int32_t number);

}  // namespace skylift

namespace sky {
template <>
struct EnumNames<skylift::Switch> {
    static constexpr std::pair<const char*, skylift::Switch> kValues[] = {{"Off", skylift::Switch::Off},
                                                                          {"On", skylift::Switch::On}};
};
}  // namespace sky
