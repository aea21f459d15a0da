/*
 * Turns a level's objects into an ordered list of stops and, frame by frame, into one leg to fly
 * plus the buttons to tap. Begin builds the list once; Next then walks it from the front each
 * frame and plans the first stop that Done does not report as finished, so progress is mostly read
 * from the objects themselves, not stored. A stop can therefore become unfinished again, which is
 * how a dry water tank sends the flight back to the water. The plan is rebuilt from nothing on
 * each call; only the route, the chosen drop point, the tank latch, the last shot and one velocity
 * estimate outlive a frame.
 */
#include "autopilot/MissionPlanner.h"

#include <algorithm>
#include <cmath>

#include "autopilot/PilotHands.h"
#include "autopilot/PilotTerrain.h"
#include "flow/CollectableStar.h"
#include "flow/FlowUtil.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/ChaseableCar.h"
#include "missions/Checkpoint.h"
#include "missions/DropContainerPoint.h"
#include "missions/DroppingContainerHandler.h"
#include "missions/FireEndScript.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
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
// Over a pick point's roof while the ladder is down; over the fire's flames while dousing.
constexpr float kLadderHeight = 9, kOverFlames = 10;
// The bucket and the magnet hang this far under the helicopter's skids.
constexpr float kBucketDrop = 6;
// A container is approached at kOverLoad above its top and then sunk to at kMagnetReach.
// kCarriedLoad serves twice, as extra clearance in flight and as the base of the set-down heights.
constexpr float kMagnetReach = 6.5f, kCarriedLoad = 10, kOverLoad = 11;
// Where a chase keeps station behind the car, and a fight stands off its target.
constexpr float kChaseGap = 22, kPoliceGap = 16, kChaseHeight = 14;
constexpr float kStandOff = 30, kOverTank = 7;
constexpr float kAimedWithin = 10;  // degrees
constexpr double kShotInterval = 1;

// The world centre of an object's box collider (its trigger or solid), or its position.
sky::Vec3 BoxCentre(const sky::Object& o) {
    // The collider's centre is in local space, so it goes through the transform; an object whose
    // box is offset from its origin is aimed at by the box, not the origin.
    const sky::Transform& t = o.GetTransform();
    if (const auto* box = o.GetComponent<sky::BoxCollider>()) return t.TransformPoint(box->center);
    return t.Position();
}

// The world height of the top and the horizontal half sizes of an object's box collider.
float BoxTop(const sky::Object& o) {
    const auto* box = o.GetComponent<sky::BoxCollider>();
    if (!box) return o.GetTransform().Position().y;
    // Only the vertical scale is applied and rotation is ignored, so this holds for upright boxes.
    // With the centre at 10, size 4 and scale 2 the top is 10 + 4 * 2 * 0.5 = 14.
    return BoxCentre(o).y + box->size.y * o.GetTransform().LossyScale().y * 0.5f;
}

float Distance2(sky::Vec3 a, sky::Vec3 b) { return glm::length(Flat(b - a)); }

// A stale handle, a deactivated object and one queued for removal all count as gone, so a
// collected ring or star is dropped without waiting for its deletion.
bool Alive(const sky::Handle<sky::Object>& o) {
    const sky::Object* obj = o.Get();
    return obj && obj->ActiveInHierarchy() && !obj->MarkedForRemoval();
}

// Over a point and nearly still against it (a point that moves carries its velocity).
bool Still(const HeliState& s, sky::Vec3 over, float radius = kHoverRadius, sky::Vec3 moving = sky::Vec3(0)) {
    // Height is not looked at here: callers that care about it test position.y themselves.
    return Distance2(s.position, over) < radius && glm::length(Flat(s.velocity - moving)) < 1.2f;
}

// A stopping leg to a point, keeping the heading once close; a moving point is kept pace with.
void HoverOver(sky::Vec3 point, const HeliState& s, Plan& plan, sky::Vec3 moving = sky::Vec3(0)) {
    plan.leg.point = point;
    plan.leg.maxSpeed = kCruise;
    // Within 12 m the present heading is frozen; without it the nose would swing about as the
    // direction to a point almost underneath changes.
    if (Distance2(s.position, point) < 12) plan.leg.hoverHeading = s.heading;
    // Setting follow switches Navigate to its station-keeping branch, which has no braking curve.
    // The 0.2 m/s threshold keeps small jitter in a measured velocity from doing that for a point
    // that stands still.
    if (glm::length(Flat(moving)) > 0.2f) plan.leg.follow = moving;
}

std::vector<sky::Object*> Tagged(sky::Object& root, const char* tag) {
    std::vector<sky::Object*> out;
    root.ForEachInTree(
        [&](sky::Object& o) {
            if (o.Tag() == tag) out.push_back(&o);
        },
        true);
    return out;
}

}  // namespace

// Keeps no state between calls: whether to approach or descend is worked out again each frame from
// the helicopter's position and velocity alone.
Plan LandOn(sky::Vec3 top, const HeliState& s, const std::string& what, sky::Vec3 moving) {
    Plan plan;
    const sky::Vec3 over(top.x, top.y + kLandingHover, top.z);
    plan.endRadius = 14;
    HoverOver(over, s, plan);
    // A moving spot is landed on in its own frame: station kept on it, drift measured against it.
    HeliState relative = s;
    if (glm::length(Flat(moving)) > 0.2f) {
        plan.leg.follow = moving;
        relative.velocity -= moving;
    }
    // Over the spot and nearly still: straight down, correcting the drift on the way (a
    // descent under way goes on unless the drift grows large).
    const bool descending = s.position.y < over.y - 0.8f && Distance2(s.position, top) < 4;
    // More than half a metre below the surface, for instance beside a raised deck, the descent is
    // refused and the leg leads back up to the hover point.
    if (s.position.y > top.y - 0.5f && (Still(relative, top) || descending)) {
        // The goal lies 1 m under the surface so that the sink does not fade out just above it:
        // Navigate asks for 1.2 m/s per metre of height error, still 1.2 m/s down at the surface
        // itself.
        plan.leg.point = sky::Vec3(top.x, top.y - 1, top.z);
        plan.leg.landing = true;
        plan.activity = "landing on " + what;
    } else {
        plan.activity = "flying to " + what;
    }
    return plan;
}

void MissionPlanner::Clear() {
    level_ = nullptr;
    route_.clear();
    usedDrops_.clear();
    dropping_ = nullptr;
    delivered_ = 0;
    filled_ = false;
    // Far in the past, so the shot interval does not hold back the first missile of a level.
    lastShot_ = -1e9;
    tracked_ = nullptr;
}

void MissionPlanner::Begin(const LevelHandler& level, const HeliState& s) {
    Clear();
    level_ = const_cast<LevelHandler*>(&level);
    sky::Object& root = level.GetObject();
    // Next compares against this count, so containers the level had already counted at the start
    // do not use up a drop point.
    delivered_ = level.currentContainer;

    std::vector<Checkpoint*> rings = root.GetComponentsInChildren<Checkpoint>();
    // The sort is stable, so rings sharing a waypoint number keep the order in which they were
    // found.
    std::stable_sort(rings.begin(), rings.end(), [](const Checkpoint* a, const Checkpoint* b) {
        return a->waypointNumber < b->waypointNumber;
    });
    for (Checkpoint* ring : rings) route_.push_back({Kind::Ring, &ring->GetObject()});

    if (level.rescueMission) {
        std::vector<PickPointHandler*> points = root.GetComponentsInChildren<PickPointHandler>(true);
        std::stable_sort(points.begin(), points.end(),
                         [](auto* a, auto* b) { return a->waypointNumber < b->waypointNumber; });
        for (PickPointHandler* point : points) route_.push_back({Kind::PickPoint, &point->GetObject()});
    }
    if (level.oxygenTanks) {
        std::vector<OxygenCylinderPickPoint*> pads =
            root.GetComponentsInChildren<OxygenCylinderPickPoint>(true);
        std::stable_sort(pads.begin(), pads.end(),
                         [](auto* a, auto* b) { return a->waypointNumber < b->waypointNumber; });
        for (OxygenCylinderPickPoint* pad : pads) route_.push_back({Kind::OxygenPad, &pad->GetObject()});
    }
    if (level.saveContainers) {
        // Nearest first, from where the helicopter starts.
        std::vector<sky::Object*> boxes = Tagged(root, "Container");
        sky::Vec3 from = s.position;
        // This is a greedy order, not the shortest tour. From 0, boxes at 10, -15 and 30 are
        // visited as 10, 30, -15, because from 10 the one at 30 is 20 away and the one at -15 is
        // 25 away.
        while (!boxes.empty()) {
            auto nearest = std::min_element(boxes.begin(), boxes.end(), [&](sky::Object* a, sky::Object* b) {
                return Distance2(from, a->GetTransform().Position()) <
                       Distance2(from, b->GetTransform().Position());
            });
            route_.push_back({Kind::Container, *nearest});
            from = (*nearest)->GetTransform().Position();
            // Erasing invalidates the iterator, so the box's position has to be read before this.
            boxes.erase(nearest);
        }
    }
    if (level.waterTank) {
        sky::Object* water = nullptr;
        root.ForEachInTree(
            [&](sky::Object& o) {
                if (!water && o.Name() == "Water" && o.GetComponent<sky::BoxCollider>()) water = &o;
            },
            false);
        // The level's own water is preferred and must have a box; this wider search accepts any
        // object of that name, and PlanWater copes with one that has no box.
        if (!water) water = sky::Engine::Get().Find("Water");
        // Water must come before the fires: Next takes the first unfinished stop, so the tank is
        // filled first, and refilled whenever it runs dry while a fire still burns.
        if (water) route_.push_back({Kind::Water, water});
        for (FireEndScript* fire : root.GetComponentsInChildren<FireEndScript>(true))
            route_.push_back({Kind::Fire, &fire->GetObject()});
    }
    const std::vector<ChaseableCar*> cars = root.GetComponentsInChildren<ChaseableCar>(true);
    for (ChaseableCar* car : cars) {
        if (level.isTankChase && car->isTank) route_.push_back({Kind::Target, &car->GetObject()});
        if ((level.chaseLevel || level.policeChase) && !car->isTank) {
            route_.push_back({Kind::Chase, &car->GetObject()});
            // One chased car is enough: a Chase stop stays unfinished as long as its object
            // exists, so later stops would have to wait for it.
            break;
        }
    }

    // Landing on a finish pad ends these levels.
    if (level.checkPointLevel || level.shipParking || level.rescueMission || level.saveContainers ||
        level.oxygenTanks) {
        std::vector<sky::Object*> pads = Tagged(root, "Finish");
        // The pad is picked by its distance from the last mission stop, where the flight will be
        // coming from, and only the nearest one enters the route.
        const sky::Vec3 from = route_.empty() ? s.position : Where(route_.back());
        std::sort(pads.begin(), pads.end(), [&](sky::Object* a, sky::Object* b) {
            return Distance2(from, a->GetTransform().Position()) <
                   Distance2(from, b->GetTransform().Position());
        });
        if (!pads.empty()) route_.push_back({Kind::Finish, pads.front()});
    }

    // The star earns the third star where landing, a rescue, a fire or a load wins the level.
    const bool starCounts = !(level.chaseLevel || level.policeChase || level.isTankChase);
    // Runs after the other stops are in place, since the detour can only be measured against the
    // complete route.
    if (CollectableStar* star = root.GetComponentInChildren<CollectableStar>(); star && starCounts)
        InsertStar(&star->GetObject(), s.position);
}

sky::Vec3 MissionPlanner::Where(const Stop& stop) const {
    const sky::Object* o = stop.object.Get();
    // A vanished object yields the world origin, so callers that may hold one check the handle
    // first.
    return o ? BoxCentre(*o) : sky::Vec3(0);
}

void MissionPlanner::InsertStar(sky::Object* star, sky::Vec3 start) {
    const sky::Vec3 at = BoxCentre(*star);
    // The last place it may go: before the stop whose end ends the level.
    size_t last = route_.size();
    // The first fire also sets the limit, so on a fire level the star is fetched before any
    // dousing. With neither kind in the route it may go at the very end.
    for (size_t i = 0; i < route_.size(); ++i)
        if (route_[i].kind == Kind::Finish || route_[i].kind == Kind::Fire) {
            last = i;
            break;
        }
    size_t best = last;
    float bestCost = 1e30f;
    for (size_t i = 0; i <= last; ++i) {
        const sky::Vec3 prev = i == 0 ? start : Where(route_[i - 1]);
        // The cost is the extra distance flown: with 30 to the star, 40 on to the next stop and 50
        // directly between the stops, it is 30 + 40 - 50 = 20. At the end of the route only the
        // way to the star counts.
        float cost = glm::length(at - prev);
        if (i < route_.size()) {
            const sky::Vec3 next = Where(route_[i]);
            cost += glm::length(next - at) - glm::length(next - prev);
        }
        if (cost < bestCost) {
            // The strict comparison gives the earliest place when two cost the same.
            bestCost = cost;
            best = i;
        }
    }
    route_.insert(route_.begin() + ptrdiff_t(best), Stop{Kind::Star, star});
}

// Answers from the live objects, except for the water, which relies on the latch kept by Next.
// Where the object or component needed is gone the stop counts as finished, so the route cannot
// get stuck on it.
bool MissionPlanner::Done(const Stop& stop, const Pilot& p) const {
    const sky::Object* o = stop.object.Get();
    switch (stop.kind) {
        case Kind::Ring:
        case Kind::Star:
            return !Alive(stop.object);
        case Kind::PickPoint: {
            // A pick-up switches the pick point's volume off.
            const auto* box = o ? o->GetComponent<sky::BoxCollider>() : nullptr;
            return !box || !box->Enabled();
        }
        case Kind::OxygenPad: {
            const auto* pad = o ? o->GetComponent<OxygenCylinderPickPoint>() : nullptr;
            // Picked alone is not enough: while the helicopter's body is kinematic the stop is
            // held open, so the next leg is not begun until the body moves freely again.
            return !pad || (pad->Picked() && !(p.body && p.body->isKinematic));
        }
        case Kind::Water:
            return filled_;
        case Kind::Fire: {
            const auto* fire = o ? o->GetComponent<FireEndScript>() : nullptr;
            return !fire || fire->FireHealth <= 0;
        }
        case Kind::Container:
            // Delivery is recognised by the tag: once it is no longer Container, or the object is
            // gone, the route moves on.
            return !o || o->Tag() != "Container";
        case Kind::Finish:
        case Kind::Chase:
        case Kind::Target:
            // These stay open for as long as the object exists. Reaching a finish pad or a car
            // does not complete the stop, so whatever follows one in the route waits until it is
            // gone.
            return !o;
    }
    return true;
}

const MissionPlanner::Stop* MissionPlanner::After(size_t i, const Pilot& p) const {
    for (size_t j = i + 1; j < route_.size(); ++j)
        if (!Done(route_[j], p)) return &route_[j];
    return nullptr;
}

// There is a single tracking slot, so this works for one object at a time and must be called once
// a frame: asking about a second object restarts the estimate at zero.
sky::Vec3 MissionPlanner::VelocityOf(const sky::Object& o, float frameTime) {
    const sky::Vec3 at = o.GetTransform().Position();
    if (tracked_.Get() != &o) {
        tracked_ = const_cast<sky::Object*>(&o);
        trackedAt_ = at;
        trackedVelocity_ = sky::Vec3(0);
        return trackedVelocity_;
    }
    // Each frame moves the estimate a quarter of the way to the measured speed, which smooths
    // jitter at the price of some lag: for a steady 8 m/s it reads 0, 2, 3.5 and so on. A zero
    // frame time leaves it unchanged and avoids dividing by zero.
    if (frameTime > 0) trackedVelocity_ = glm::mix(trackedVelocity_, (at - trackedAt_) / frameTime, 0.25f);
    trackedAt_ = at;
    return trackedVelocity_;
}

bool MissionPlanner::Next(const Pilot& p, Plan& plan) {
    plan = Plan{};
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (hud) {
        // Two thresholds make a latch: set at 100, kept at 60, cleared only below 1. With one
        // threshold the first drop released would send the helicopter back to the water.
        if (hud->waterfillCount >= 100) filled_ = true;
        if (hud->waterfillCount < 1) filled_ = false;
    }
    // A container counted: the drop point it went to is taken.
    if (const LevelHandler* level = level_.Get(); level && level->currentContainer > delivered_) {
        delivered_ = level->currentContainer;
        if (dropping_) usedDrops_.push_back(dropping_);
        // Clearing the choice makes PlanContainer look for a new drop point for the next
        // container.
        dropping_ = nullptr;
    }
    for (size_t i = 0; i < route_.size(); ++i) {
        Stop& stop = route_[i];
        if (!stop.object || Done(stop, p)) continue;
        const sky::Object& o = *stop.object;
        switch (stop.kind) {
            case Kind::Ring:
                PlanRing(stop, p, plan);
                break;
            case Kind::Star:
                plan.leg.point = Where(stop);
                // A nonzero arrival speed makes Navigate fly past the point instead of stopping at
                // it: at 10 m out it allows sqrt(7² + 2 * 3.5 * 10), about 10.9 m/s.
                plan.leg.arriveSpeed = kStarSpeed;
                plan.leg.maxSpeed = kCruise;
                plan.activity = "picking up the star";
                break;
            case Kind::Finish: {
                const sky::Vec3 c = BoxCentre(o);
                // The height comes from the terrain at the pad's centre, not from the pad's box,
                // which need not end at the surface landed on.
                plan = LandOn(sky::Vec3(c.x, p.terrain.TopAt(c.x, c.z, p.body), c.z), p.state, o.Name(),
                              VelocityOf(o, p.frameTime));
                break;
            }
            case Kind::OxygenPad: {
                const sky::Vec3 c = BoxCentre(o);
                plan = LandOn(sky::Vec3(c.x, BoxTop(o), c.z), p.state, o.Name());
                // Has to follow LandOn, whose result replaces the whole plan, activity included.
                if (p.state.grounded) plan.activity = "loading the cylinders";
                break;
            }
            case Kind::PickPoint:
                PlanPickPoint(stop, p, plan);
                break;
            case Kind::Water:
                PlanWater(stop, p, plan);
                break;
            case Kind::Fire:
                PlanFire(stop, p, plan);
                break;
            case Kind::Container:
                PlanContainer(stop, p, plan);
                break;
            case Kind::Chase:
                PlanChase(stop, p, plan);
                break;
            case Kind::Target:
                PlanTarget(stop, p, plan);
                break;
        }
        // Set only after planning, because PlanRing uses the unset flag to recognise its first
        // frame and fix the line of approach.
        stop.begun = true;
        return true;
    }
    return false;
}

void MissionPlanner::PlanRing(Stop& stop, const Pilot& p, Plan& plan) {
    const HeliState& s = p.state;
    const sky::Object& ring = *stop.object;
    const sky::Vec3 c = Where(stop);
    // Pointer arithmetic: the stop must be an element of route_ itself, not a copy.
    const size_t index = size_t(&stop - route_.data());
    if (!stop.begun) {
        stop.from = s.position;
        // Walks back to the closest earlier stop that was actually flown to. If that object has
        // since gone, the helicopter's own position stays as the start of the line.
        for (size_t j = index; j-- > 0;)
            if (route_[j].begun) {
                if (route_[j].object) stop.from = Where(route_[j]);
                break;
            }
        // Coming from far off that line (a stop that took us elsewhere): from here.
        if (Distance2(stop.from, s.position) > 40) stop.from = s.position;
    }
    sky::Vec3 d = Flat(c - stop.from);
    // With the start almost on the ring the line has no direction, so it is taken from the
    // helicopter instead. The tiny offset keeps a zero vector from being normalised.
    if (glm::length(d) < 1) d = Flat(c - s.position) + sky::Vec3(0, 0, 1e-3f);
    d = glm::normalize(d);
    // Left behind without counting: flown at again from here.
    if (glm::dot(Flat(c - s.position), d) < -kMissedRing) {
        stop.from = s.position;
        d = glm::normalize(Flat(c - s.position) + sky::Vec3(0, 0, 1e-3f));
    }
    float speed = kRingSpeed;
    if (const Stop* next = After(index, p)) {
        const sky::Vec3 onward = Flat(Where(*next) - c);
        if (glm::length(onward) > 1) {
            // Rounding can push the cosine just outside -1 to 1, where acos gives NaN.
            const float cosTurn = std::clamp(glm::dot(glm::normalize(onward), d), -1.0f, 1.0f);
            // Each degree of turn takes off 0.16 m/s: a 45 degree turn gives 22 - 7.2 = 14.8,
            // while 90 degrees would give 7.6 and is held at 9.
            speed = std::clamp(kRingSpeed - glm::degrees(std::acos(cosTurn)) * 0.16f, kRingSpeedTight,
                               kRingSpeed);
        }
    }
    plan.leg.point = c;
    plan.leg.through = d;
    plan.leg.arriveSpeed = speed;
    plan.leg.maxSpeed = kCruise;
    plan.activity = "flying through " + ring.Name();
}

void MissionPlanner::PlanPickPoint(const Stop& stop, const Pilot& p, Plan& plan) {
    const sky::Object& point = *stop.object;
    const sky::Vec3 at = point.GetTransform().Position();
    const sky::Vec3 over(at.x, p.terrain.TopAt(at.x, at.z, p.body) + kLadderHeight, at.z);
    const sky::Vec3 moving = VelocityOf(point, p.frameTime);
    HoverOver(over, p.state, plan, moving);
    plan.endRadius = 10;
    plan.activity = "flying to " + point.Name();
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    // Still covers only the ground distance and speed, so the height is tested separately before
    // the ladder is used.
    if (hud && Still(p.state, over, kHoverRadius, moving) && std::abs(p.state.position.y - over.y) < 2) {
        plan.activity = "lowering the ladder at " + point.Name();
        // The button is left alone once the ladder is out; otherwise it would be tapped again on
        // each frame of the hover.
        if (!p.heli.isladderon && PilotHands::Usable(hud->ladderBtn.Get()))
            plan.taps.push_back(hud->ladderBtn.Get());
    }
}

void MissionPlanner::PlanWater(const Stop& stop, const Pilot& p, Plan& plan) {
    const sky::Object& water = *stop.object;
    const auto* box = water.GetComponent<sky::BoxCollider>();
    const sky::Vec3 c = BoxCentre(water);
    // The part of the water nearest the fire, well inside its edge.
    sky::Vec3 goal = c;
    // With several fires the last one in the route sets the goal; with none it remains the centre
    // of the water.
    for (const Stop& other : route_)
        if (other.kind == Kind::Fire && other.object) goal = Where(other);
    sky::Vec3 half = box ? box->size * water.GetTransform().LossyScale() * 0.5f : sky::Vec3(0);
    // The usable area is drawn in by 25 m on each side: a half width of 100 leaves 75, and one of
    // 20 leaves 0, which puts the hover at the centre.
    half = glm::max(half - sky::Vec3(25, 0, 25), sky::Vec3(0));
    const sky::Vec3 at(std::clamp(goal.x, c.x - half.x, c.x + half.x), c.y + kBucketDrop,
                       std::clamp(goal.z, c.z - half.z, c.z + half.z));
    HoverOver(at, p.state, plan);
    plan.endRadius = 30;
    plan.activity = "filling the tank";
}

void MissionPlanner::PlanFire(const Stop& stop, const Pilot& p, Plan& plan) {
    const sky::Object& fire = *stop.object;
    const sky::Vec3 c = BoxCentre(fire);
    // The higher of two limits wins, so a fire low inside a building is not approached through the
    // roof: flames topping out at 12 under a roof at 20 give max(22, 28) = 28.
    const float height = std::max(BoxTop(fire) + kOverFlames, p.terrain.TopAt(c.x, c.z, p.body) + 8);
    const sky::Vec3 over(c.x, height, c.z);
    const sky::Vec3 moving = VelocityOf(fire, p.frameTime);
    HoverOver(over, p.state, plan, moving);
    plan.endRadius = 10;
    plan.activity = "flying to the fire";
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!hud || !Still(p.state, over, 2, moving) || std::abs(p.state.position.y - over.y) > 3) return;
    plan.activity = "putting out the fire";
    sky::Object* button = hud->waterreleaseBtn.Get();
    if (!PilotHands::Usable(button)) return;
    const sky::Object* stream = p.heli.water.Get();
    // Closed (also by a tank that ran dry), or opened while it was empty: the button opens it,
    // or closes it first.
    if (!p.heli.isWaterTankOpen || !(stream && stream->ActiveInHierarchy())) {
        // An open tank with no stream is tapped shut only when it holds water, and a later frame
        // then finds it closed and opens it. Open and empty, it is left alone.
        if (!p.heli.isWaterTankOpen || hud->waterfillCount > 0.5f) plan.taps.push_back(button);
    }
}

void MissionPlanner::PlanContainer(const Stop& stop, const Pilot& p, Plan& plan) {
    sky::Object& box = *stop.object;
    const HeliState& s = p.state;
    plan.leg.maxSpeed = 18;
    // Being parented under the helicopter is what marks a container as hanging on the magnet.
    const bool carried = box.GetTransform().IsChildOf(p.heli.GetTransform());
    if (!carried) {
        const sky::Vec3 c = BoxCentre(box);
        const sky::Vec3 over(c.x, BoxTop(box) + kOverLoad, c.z);
        HoverOver(over, s, plan);
        plan.endRadius = 10;
        plan.activity = "flying to " + box.Name();
        // Right over it: down until the magnet takes it.
        if (Still(s, over, 1.2f) && s.position.y < over.y + 1) {
            // The goal drops from 11 to 6.5 m above the container's top. If the helicopter drifts
            // off or picks up speed, the next frame's plan climbs back to the waiting height.
            plan.leg.point = sky::Vec3(c.x, BoxTop(box) + kMagnetReach, c.z);
            plan.leg.landing = true;
            plan.activity = "taking " + box.Name();
        }
        return;
    }
    plan.extraClearance = kCarriedLoad;
    sky::Object* drop = dropping_.Get();
    if (!drop && level_) {
        // A drop pad counts whatever container is set on it; a container that counts itself does
        // so on anything tagged Drop (a truck's bed), and goes there first, to a pad only when
        // none is left. A plain container set on a bed would never count.
        sky::Object& root = level_->GetObject();
        std::vector<sky::Object*> pads;
        for (DropContainerPoint* pad : root.GetComponentsInChildren<DropContainerPoint>(true))
            pads.push_back(&pad->GetObject());
        const bool countsItself = box.GetComponent<DroppingContainerHandler>() != nullptr;
        const auto nearestFree = [&](const std::vector<sky::Object*>& candidates) {
            sky::Object* found = nullptr;
            float best = 1e30f;
            for (sky::Object* d : candidates) {
                // Drop points that already received a container are skipped, as are inactive ones.
                if (!d->ActiveInHierarchy() || std::find(usedDrops_.begin(), usedDrops_.end(),
                                                         sky::Handle<sky::Object>(d)) != usedDrops_.end())
                    continue;
                const float dist = Distance2(s.position, d->GetTransform().Position());
                if (dist < best) {
                    best = dist;
                    found = d;
                }
            }
            return found;
        };
        if (countsItself) drop = nearestFree(Tagged(root, "Drop"));
        if (!drop) drop = nearestFree(pads);
        // The choice is remembered so that the goal does not switch to another drop point as the
        // distances change on the way.
        dropping_ = drop;
    }
    if (!drop) return;
    const sky::Vec3 c = BoxCentre(*drop);
    const float top = BoxTop(*drop);
    const sky::Vec3 over(c.x, top + kCarriedLoad + 4, c.z);
    HoverOver(over, s, plan);
    plan.endRadius = 12;
    plan.activity = "carrying " + box.Name() + " to " + drop->Name();
    if (Still(s, over, 1.2f) && s.position.y < over.y + 1) {
        // Hovering is at 14 m over the surface and the descent aims for 8, which is 2 m less than
        // the allowance for the hanging load, so the load is brought right down onto it. A top at
        // 5 gives 19, then 13.
        plan.leg.point = sky::Vec3(c.x, top + kCarriedLoad - 2, c.z);
        plan.leg.landing = true;
        plan.activity = "setting " + box.Name() + " down";
    }
}

void MissionPlanner::PlanChase(const Stop& stop, const Pilot& p, Plan& plan) {
    const sky::Object& car = *stop.object;
    const auto* chased = car.GetComponent<ChaseableCar>();
    const sky::Vec3 at = car.GetTransform().Position();
    const sky::Vec3 v = VelocityOf(car, p.frameTime);
    sky::Vec3 heading = Flat(car.GetTransform().Forward());
    heading = glm::length(heading) > 1e-3f ? glm::normalize(heading) : sky::Vec3(0, 0, 1);
    const float gap = chased && chased->isPoliceChase ? kPoliceGap : kChaseGap;
    // A car at z = 100 heading for +z, with a gap of 22, puts the station at z = 78 and 14 m above
    // the car.
    plan.leg.point = at - heading * gap + sky::Vec3(0, kChaseHeight, 0);
    // Set even when the car stands still, so Navigate keeps station here and does not use its
    // braking approach.
    plan.leg.follow = v;
    plan.leg.maxSpeed = 40;
    plan.activity = "following " + car.Name();
}

void MissionPlanner::PlanTarget(const Stop& stop, const Pilot& p, Plan& plan) {
    const sky::Object& target = *stop.object;
    const HeliState& s = p.state;
    const sky::Vec3 at = target.GetTransform().Position();
    const sky::Vec3 v = VelocityOf(target, p.frameTime);
    sky::Vec3 away = Flat(s.position - at);
    // Stands off on the side the helicopter is already on, so it need not fly round or over the
    // target. Almost on top of it there is no usable direction and +z is taken.
    away = glm::length(away) > 1 ? glm::normalize(away) : sky::Vec3(0, 0, 1);
    // Over a ground target a little; level with one in the air.
    const bool airborne = at.y > 10;
    plan.leg.point = at + away * kStandOff + sky::Vec3(0, airborne ? 0 : kOverTank, 0);
    plan.leg.follow = v;
    // The nose stays on the target while the helicopter slides to its station, which the aim test
    // below depends on.
    plan.leg.face = at;
    plan.leg.maxSpeed = 30;
    plan.activity = "attacking " + target.Name();

    const auto* car = target.GetComponent<ChaseableCar>();
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    const double now = sky::Engine::Get().Time();
    // The difference is wrapped before it is compared: a bearing of 350 against a heading of 10 is
    // 20 degrees off, not 340.
    const float aim = std::abs(sky::WrapAngle180(HeadingOf(Flat(at - s.position)) - s.heading));
    // A shot needs the lock, the aim, the pause since the last tap, no Missile object still in the
    // scene and a usable button, all in the same frame.
    if (car && hud && car->targetLocked && aim < kAimedWithin && now - lastShot_ > kShotInterval &&
        sky::Engine::Get().FindAllWithTag("Missile").empty() &&
        PilotHands::Usable(hud->fireMissileBtn.Get())) {
        plan.taps.push_back(hud->fireMissileBtn.Get());
        // Recorded only when the button is tapped, so frames without a shot do not extend the
        // pause.
        lastShot_ = now;
        plan.activity = "firing at " + target.Name();
    }
}

}  // namespace skylift::autopilot
