#pragma once
// Moves its object along a smooth path through control points at a speed in units per
// second, facing along the path. It starts when first enabled (at its first frame); it can change speed at
// any time, pause (until resumed), loop or stop at the end, and fires an event list as it reaches each
// control point. Vehicles it moves carry kinematic bodies, so triggers see them.

#include <vector>

#include "core/Math.h"
#include "path/Spline.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

class PathFollower : public Component {
public:
    /// Control points in world space (used when no waypoints are given).
    std::vector<Vec3> points;
    /// Control points as objects (their positions when the follower starts).
    std::vector<TransformRef> waypoints;
    float speed = 5;
    bool loop = false;
    bool faceAlongPath = true;
    /// events[i] fires when control point i is reached (point 0 at the start and at each lap).
    std::vector<EventList> pointEvents;
    /// Fires once when a path that does not loop reaches its end.
    EventList onEnd;
    /// Range used by RandomizeSpeed.
    float minRandomSpeed = 3, maxRandomSpeed = 8;
    /// It moves scenery that nothing touches or reads (ambient traffic, no colliders): in a run
    /// whose frames are never drawn it keeps count of where it is along the path, and fires its
    /// events, but leaves its object where it stands.
    bool scenery = false;

    void SetSpeed(float unitsPerSecond) { speed = unitsPerSecond; }
    /// A speed drawn from [minRandomSpeed, maxRandomSpeed] (bound to control-point events).
    void RandomizeSpeed();
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool Paused() const { return paused_; }
    /// Back to the first point; the path is rebuilt from the current control points.
    void Restart();
    bool Finished() const { return finished_; }
    /// Distance travelled along the path (within the current lap).
    float Distance() const { return distance_; }
    const Spline& Path() const { return spline_; }

    /// Starts the path (also for a follower that was enabled later than its object was made).
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Build();
    void Place();
    /// Fires the events of the control points in (from, to].
    void FirePointsBetween(float from, float to);
    void Fire(size_t point);

    Spline spline_;
    bool built_ = false;
    bool paused_ = false;
    bool finished_ = false;
    float distance_ = 0;
};

}  // namespace sky
