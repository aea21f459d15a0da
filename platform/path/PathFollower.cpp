/*
 * Moves an object along a Spline by tracking one number, the distance travelled, which grows by
 * speed times frame time. The first frame builds the curve, places the object and fires point 0.
 * OnFrame then fires the points it passes, places the object and finally reports the end of an
 * open path. Build has to run first, as it fills the spline and resets the state the other steps
 * read.
 */
#include "path/PathFollower.h"

#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"

namespace sky {

void PathFollower::Build() {
    std::vector<Vec3> ps;
    if (!waypoints.empty()) {
        // References that resolve to nothing are skipped, so point numbers count only the objects
        // found.
        for (auto& w : waypoints)
            if (Transform* t = w.Get()) ps.push_back(t->Position());
    } else {
        ps = points;
    }
    if (ps.empty()) LogWarning("path follower on \"" + GetObject().Name() + "\" has no control points");
    spline_.Build(std::move(ps), loop);
    built_ = true;
    distance_ = 0;
    finished_ = false;
}

void PathFollower::Restart() {
    Build();
    Place();
    Fire(0);
}

// Later enablings carry on where it stopped.
void PathFollower::OnFirstFrame() {
    if (!built_) Restart();
}

void PathFollower::Place() {
    if (spline_.Empty()) return;
    Transform& t = GetTransform();
    t.SetPosition(spline_.PositionAt(distance_));
    if (faceAlongPath && spline_.Length() > 0) {
        Vec3 d = spline_.DirectionAt(distance_);
        // LookAt needs an up vector that is not parallel to the view, so a nearly vertical
        // direction uses forward instead.
        t.LookAt(t.Position() + d, std::abs(d.y) > 0.999f ? kForward : kUp);
    }
}

void PathFollower::Fire(size_t point) {
    // The event list may be shorter than the path; points beyond it fire nothing.
    if (point < pointEvents.size()) pointEvents[point].Invoke();
}

// Leaving out from and including to lets successive frames share a bound without firing a point
// twice. Point 0 at distance 0 is therefore fired by Restart, not here.
void PathFollower::FirePointsBetween(float from, float to) {
    if (pointEvents.empty()) return;  // nothing to fire (ambient traffic): no need to look
    size_t n = spline_.PointCount();
    for (size_t i = 1; i < n + 1; ++i) {
        // For a loop, the point after the last is point 0 again, reached at Length().
        if (i == n && !loop) break;
        float d = spline_.DistanceOfPoint(i);
        if (d > from && d <= to) Fire(i == n ? 0 : i);
    }
}

void PathFollower::OnFrame() {
    if (paused_ || finished_ || spline_.Empty()) return;
    float length = spline_.Length();
    // With a length of 0 the lap loop below would never end, since to would not shrink.
    if (length <= 0) return;
    float from = distance_;
    float to = distance_ + speed * DeltaTime();
    if (loop) {
        // One long frame may cover several laps. With length 10, from 8 and to 23 it fires (8,10],
        // (0,10] and then (0,3], and ends at distance 3.
        while (to >= length) {
            FirePointsBetween(from, length);
            to -= length;
            from = 0;
        }
        FirePointsBetween(from, to);
        distance_ = to;
    } else if (to >= length) {
        FirePointsBetween(from, length);
        distance_ = length;
        finished_ = true;
    } else {
        FirePointsBetween(from, to);
        distance_ = to;
    }
    if (!scenery || Engine::Get().Drawn()) Place();
    // Comes after the point events and the placing. The finished_ test at the top keeps it from
    // firing again until Restart clears the flag.
    if (finished_) onEnd.Invoke();
}

void PathFollower::RandomizeSpeed() { speed = Random::Global().Range(minRandomSpeed, maxRandomSpeed); }

SKY_REGISTER(PathFollower) {
    r.Field("points", &PathFollower::points);
    r.Field("waypoints", &PathFollower::waypoints);
    r.Field("speed", &PathFollower::speed);
    r.Field("loop", &PathFollower::loop);
    r.Field("faceAlongPath", &PathFollower::faceAlongPath);
    r.Field("pointEvents", &PathFollower::pointEvents);
    r.Field("onEnd", &PathFollower::onEnd);
    r.Field("minRandomSpeed", &PathFollower::minRandomSpeed);
    r.Field("maxRandomSpeed", &PathFollower::maxRandomSpeed);
    r.Field("scenery", &PathFollower::scenery);
    r.Method("SetSpeed", &PathFollower::SetSpeed);
    r.Method("RandomizeSpeed", &PathFollower::RandomizeSpeed);
    r.Method("Pause", &PathFollower::Pause);
    r.Method("Resume", &PathFollower::Resume);
    r.Method("Restart", &PathFollower::Restart);
}

}  // namespace sky
