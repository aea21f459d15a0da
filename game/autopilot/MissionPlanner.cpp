#include "autopilot/MissionPlanner.h"

#include <algorithm>
#include <cmath>

#include "autopilot/PilotTerrain.h"
#include "flow/Checkpoint.h"
#include "flow/CollectableStar.h"
#include "flow/LevelHandler.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "scene/Object.h"

namespace skylift::autopilot {

namespace {

// Rings are crossed at speed, slower before a sharp turn to the next stop.
constexpr float kRingSpeed = 22, kRingSpeedTight = 9;
constexpr float kStarSpeed = 7;
constexpr float kCruise = 26;
// A ring left this far behind without counting was missed: it is flown at again.
constexpr float kMissedRing = 20;
// Height over a landing spot from which the last, gentle descent starts.
constexpr float kLandingHover = 5;

// The world centre of an object's box collider (its trigger or solid), or its position.
sky::Vec3 BoxCentre(const sky::Object& o) {
    const sky::Transform& t = o.GetTransform();
    if (const auto* box = o.GetComponent<sky::BoxCollider>()) return t.TransformPoint(box->center);
    return t.Position();
}

float Distance2(sky::Vec3 a, sky::Vec3 b) { return glm::length(Flat(b - a)); }

bool Alive(const sky::Handle<sky::Object>& o) {
    const sky::Object* obj = o.Get();
    return obj && obj->ActiveInHierarchy() && !obj->MarkedForRemoval();
}

}  // namespace

Plan LandOn(sky::Vec3 top, const HeliState& s, const std::string& what) {
    Plan plan;
    const sky::Vec3 over(top.x, top.y + kLandingHover, top.z);
    const float off = Distance2(s.position, top);
    const float speed = glm::length(Flat(s.velocity));
    plan.endRadius = 14;
    plan.leg.point = over;
    plan.leg.maxSpeed = kCruise;
    plan.leg.hoverHeading = s.heading;
    // Over the spot and nearly still: straight down, correcting the drift on the way.
    const bool above = s.position.y > top.y - 0.5f;
    if (above && off < kHoverRadius && speed < 1.5f) {
        plan.leg.point = sky::Vec3(top.x, top.y - 1, top.z);
        plan.leg.landing = true;
        plan.activity = "landing on " + what;
    } else {
        plan.leg.hoverHeading.reset();
        plan.activity = "flying to " + what;
        if (off < 12) plan.leg.hoverHeading = s.heading;
    }
    return plan;
}

void MissionPlanner::Clear() {
    level_ = nullptr;
    route_.clear();
}

void MissionPlanner::Begin(const LevelHandler& level, const HeliState& s) {
    Clear();
    level_ = const_cast<LevelHandler*>(&level);
    sky::Object& root = level.GetObject();

    std::vector<Checkpoint*> rings = root.GetComponentsInChildren<Checkpoint>();
    std::stable_sort(rings.begin(), rings.end(), [](const Checkpoint* a, const Checkpoint* b) {
        return a->waypointNumber < b->waypointNumber;
    });
    for (Checkpoint* ring : rings) route_.push_back({Stop::Kind::Ring, &ring->GetObject()});

    if (level.checkPointLevel || level.shipParking || !route_.empty()) {
        std::vector<sky::Object*> pads;
        root.ForEachInTree(
            [&](sky::Object& o) {
                if (o.Tag() == "Finish") pads.push_back(&o);
            },
            false);
        // The pad nearest the last stop.
        sky::Vec3 from = route_.empty() ? s.position : BoxCentre(*route_.back().object);
        std::sort(pads.begin(), pads.end(), [&](sky::Object* a, sky::Object* b) {
            return Distance2(from, a->GetTransform().Position()) <
                   Distance2(from, b->GetTransform().Position());
        });
        if (!pads.empty()) route_.push_back({Stop::Kind::Finish, pads.front()});
    }

    if (CollectableStar* star = root.GetComponentInChildren<CollectableStar>())
        InsertStar(&star->GetObject(), s.position);
}

sky::Vec3 MissionPlanner::Where(const Stop& stop) const {
    const sky::Object* o = stop.object.Get();
    return o ? BoxCentre(*o) : sky::Vec3(0);
}

void MissionPlanner::InsertStar(sky::Object* star, sky::Vec3 start) {
    const sky::Vec3 at = BoxCentre(*star);
    // Before stop i for the shortest detour; never after the finish pad, since landing there
    // ends the level.
    size_t last = route_.size();
    for (size_t i = 0; i < route_.size(); ++i)
        if (route_[i].kind == Stop::Kind::Finish) last = i;
    size_t best = last;
    float bestCost = 1e30f;
    for (size_t i = 0; i <= last; ++i) {
        const sky::Vec3 prev = i == 0 ? start : Where(route_[i - 1]);
        float cost = glm::length(at - prev);
        if (i < route_.size()) {
            const sky::Vec3 next = Where(route_[i]);
            cost += glm::length(next - at) - glm::length(next - prev);
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    route_.insert(route_.begin() + ptrdiff_t(best), Stop{Stop::Kind::Star, star});
}

const MissionPlanner::Stop* MissionPlanner::After(size_t i) const {
    for (size_t j = i + 1; j < route_.size(); ++j)
        if (Alive(route_[j].object)) return &route_[j];
    return nullptr;
}

const MissionPlanner::Stop* MissionPlanner::Before(size_t i) const {
    for (size_t j = i; j-- > 0;)
        if (route_[j].begun) return &route_[j];
    return nullptr;
}

void MissionPlanner::PlanRing(Stop& stop, const HeliState& s, Plan& plan) {
    const sky::Object& ring = *stop.object;
    const sky::Vec3 c = Where(stop);
    const size_t index = size_t(&stop - route_.data());
    if (!stop.begun) {
        stop.begun = true;
        const Stop* before = Before(index);
        stop.from = before ? before->from : s.position;
        if (before && before->object.Get()) stop.from = Where(*before);
        // Coming from far off the line (a stop that took us elsewhere): from here.
        if (glm::length(Flat(stop.from - s.position)) > 40) stop.from = s.position;
    }
    sky::Vec3 d = Flat(c - stop.from);
    d = glm::length(d) > 1 ? glm::normalize(d)
                           : glm::normalize(Flat(c - s.position) + sky::Vec3(0, 0, 1e-3f));
    // Left behind without counting: flown at again from here.
    if (glm::dot(Flat(c - s.position), d) < -kMissedRing) {
        stop.from = s.position;
        d = glm::normalize(Flat(c - s.position) + sky::Vec3(0, 0, 1e-3f));
    }

    float speed = kRingSpeed;
    if (const Stop* next = After(index)) {
        const sky::Vec3 onward = Flat(Where(*next) - c);
        if (glm::length(onward) > 1) {
            const float turn =
                glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(onward), d), -1.0f, 1.0f)));
            speed = std::clamp(kRingSpeed - turn * 0.16f, kRingSpeedTight, kRingSpeed);
        }
    }
    plan.leg.point = c;
    plan.leg.through = d;
    plan.leg.arriveSpeed = speed;
    plan.leg.maxSpeed = kCruise;
    plan.activity = "flying through " + ring.Name();
}

void MissionPlanner::PlanFinish(const Stop& stop, const HeliState& s, PilotTerrain& terrain,
                                const sky::Object* heliObject, Plan& plan) {
    const sky::Object& pad = *stop.object;
    const sky::Vec3 c = BoxCentre(pad);
    const sky::Rigidbody* self = heliObject ? heliObject->GetComponent<sky::Rigidbody>() : nullptr;
    const float top = terrain.TopAt(c.x, c.z, self);
    plan = LandOn(sky::Vec3(c.x, top, c.z), s, pad.Name());
}

bool MissionPlanner::Next(const HeliState& s, PilotTerrain& terrain, const sky::Object* heliObject,
                          Plan& plan) {
    plan = Plan{};
    for (Stop& stop : route_) {
        if (!Alive(stop.object)) continue;
        switch (stop.kind) {
            case Stop::Kind::Ring:
                PlanRing(stop, s, plan);
                return true;
            case Stop::Kind::Star:
                if (!stop.begun) {
                    stop.begun = true;
                    stop.from = s.position;
                }
                plan.leg.point = Where(stop);
                plan.leg.arriveSpeed = kStarSpeed;
                plan.leg.maxSpeed = kCruise;
                plan.activity = "picking up the star";
                return true;
            case Stop::Kind::Finish:
                stop.begun = true;
                PlanFinish(stop, s, terrain, heliObject, plan);
                return true;
        }
    }
    return false;
}

}  // namespace skylift::autopilot
