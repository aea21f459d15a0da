/*
 * Steps through the waypoint list one entry at a time and points an arrow at the current one.
 * ChangeTarget makes the entry at nextWP current; OnFrame then eases a helper object, arrowTarget,
 * towards it and turns the arrow to face that helper. AdvanceGuide joins the two steps of moving
 * on: it fires the numbered entry's event, then calls ChangeTarget. Once the last entry has been
 * passed, ChangeTarget destroys the arrow and the guide itself, so a raw pointer to the guide must
 * not be kept beyond that call.
 */
#include "missions/WaypointController.h"

#include "core/Log.h"
#include "data/DataError.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "loop/Engine.h"
#include "missions/Waypoint.h"

namespace sky::reflect {

// A list entry reads as {"waypointName": text, "waypoint": reference, "waypointEvent": [bindings]}.
template <>
void ReadValue<skylift::WaypointComponents>(skylift::WaypointComponents& out, const nlohmann::json& v,
                                            FieldReadContext& ctx) {
    if (!v.is_object()) WrongType("a waypoint entry object", v);
    // Keys may come in any order, and a field whose key is left out keeps its value; a misspelt
    // key throws instead of being ignored.
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "waypointName")
            ReadValue(out.waypointName, *it, ctx);
        else if (it.key() == "waypoint")
            ReadValue(out.waypoint, *it, ctx);
        else if (it.key() == "waypointEvent")
            ReadValue(out.waypointEvent, *it, ctx);
        else
            throw DataError("unknown waypoint entry key \"" + it.key() + "\"");
    }
}

}  // namespace sky::reflect

namespace skylift {

WaypointController* WaypointController::WC = nullptr;

SKY_REGISTER(WaypointController) {
    r.Field("player", &WaypointController::player);
    r.Field("configureMode", &WaypointController::configureMode);
    r.Field("arrowTargetSmooth", &WaypointController::arrowTargetSmooth);
    r.Field("TotalWaypoints", &WaypointController::TotalWaypoints);
    r.Field("waypointList", &WaypointController::waypointList);
    r.Method("WaypointEvent", &WaypointController::WaypointEvent);
    r.Method("ChangeTarget", &WaypointController::ChangeTarget);
}

namespace {

constexpr const char* kArrowName = "Waypoint Arrow";

sky::Transform* TransformOf(const WaypointComponents& entry) {
    Waypoint* w = entry.waypoint.Get();
    return w ? &w->GetTransform() : nullptr;
}

}  // namespace

void WaypointController::OnFirstFrame() {
    // The first guide to start keeps WC. OnRemove clears it only for its owner, so removing
    // another guide leaves it in place.
    if (!WC) WC = this;
    sky::Engine& engine = sky::Engine::Get();
    if (sky::Object* heli = engine.FindWithTag("Player")) player = &heli->GetTransform();
    arrowTarget = &engine.CreateObject("Arrow Target", &GetTransform())->GetTransform();
    nextWP = 0;
    ChangeTarget();
    // The aim starts on the first waypoint; later waypoints are reached smoothly.
    if (sky::Transform* current = currentWaypoint.Get())
        arrowTarget->SetPositionAndRotation(current->Position(), current->Rotation());
}

void WaypointController::OnRemove() {
    if (WC == this) WC = nullptr;
}

void WaypointController::OnFrame() {
    if (configureMode == Switch::Off) TotalWaypoints = int32_t(waypointList.size());

    sky::Transform* current = currentWaypoint.Get();
    sky::Transform* target = arrowTarget.Get();
    if (target && current) {
        // In the guide's own space, so that a waypoint that is not its direct child (a carried
        // container) is followed as well.
        const sky::Transform& own = GetTransform();
        const sky::Vec3 goal = own.InverseTransformPoint(current->Position());
        // Undoing the guide's own turn gives a local rotation: with the guide at yaw 90 and the
        // waypoint at yaw 120, the goal is yaw 30.
        const sky::Quat goalRotation = glm::inverse(own.Rotation()) * current->Rotation();
        const float f = arrowTargetSmooth * sky::DeltaTime();
        target->SetLocalPosition(sky::Lerp(target->LocalPosition(), goal, f));
        target->SetLocalRotation(sky::Slerp(target->LocalRotation(), goalRotation, f));
    }
    sky::Transform* aim = target ? target : current;

    if (!waypointArrow) FindArrow();
    sky::Transform* arrow = waypointArrow.Get();
    if (!arrow) return;
    // The arrow belongs to the flight view: a cut scene's camera does not see it.
    const bool cutScene = CutSceneCameraOn();
    // Hiding is noted only when the arrow was showing, so an arrow that something else had
    // switched off is not switched on when the cut scene ends.
    if (cutScene != hiddenForCutScene_ && (cutScene ? arrow->GetObject().ActiveSelf() : true)) {
        arrow->GetObject().SetActive(!cutScene);
        hiddenForCutScene_ = cutScene;
    }
    if (aim) arrow->LookAt(aim->Position(), sky::kUp);
}

void WaypointController::FindArrow() {
    sky::Engine& engine = sky::Engine::Get();
    if (sky::Object* arrow = engine.Find(kArrowName)) {
        waypointArrow = &arrow->GetTransform();
        return;
    }
    // The template is tried once, but the search by name above runs again each frame until an
    // arrow turns up.
    if (triedArrowTemplate_) return;
    triedArrowTemplate_ = true;
    // The copy starts where the helicopter is; it only has to be seen, the aim is set each frame.
    const sky::Transform* at = player ? player.Get() : &GetTransform();
    if (sky::Object* arrow = engine.Instantiate(kArrowName, at->Position(), at->Rotation())) {
        arrow->SetName(kArrowName);
        waypointArrow = &arrow->GetTransform();
    }
}

void WaypointController::WaypointEvent(int waypointEvent) {
    // Numbers start at 1: with three entries, 1 to 3 are valid and 3 fires the entry at index 2.
    // The test below 1 comes first, so a negative number never reaches the unsigned cast.
    if (waypointEvent < 1 || size_t(waypointEvent) > waypointList.size()) {
        sky::LogError("WaypointController: there is no waypoint " + std::to_string(waypointEvent) +
                      " (the guide has " + std::to_string(waypointList.size()) + ")");
        return;
    }
    waypointList[size_t(waypointEvent - 1)].waypointEvent.Invoke();
}

// With three entries, the first frame's call makes entry 0 current and sets nextWP to 1; two more
// calls reach entries 1 and 2, and a fourth finds nextWP equal to the total and ends the guide.
void WaypointController::ChangeTarget() {
    if (configureMode == Switch::Off) TotalWaypoints = int32_t(waypointList.size());
    const int32_t n = nextWP;
    if (n < TotalWaypoints) {
        if (size_t(n) >= waypointList.size()) {
            sky::LogError("WaypointController: TotalWaypoints is larger than the waypoint list");
            return;
        }
        if (!currentWaypoint && !waypointList.empty()) currentWaypoint = TransformOf(waypointList[0]);
        // Container levels keep the waypoints passed in sight; other levels hide them.
        const LevelHandler* level = GameManager::CurrentLevel();
        // Hiding has to come before showing: on the first call both act on the same object, which
        // must end up active.
        if (sky::Transform* left = currentWaypoint.Get())
            left->GetObject().SetActive(level && level->saveContainers);
        currentWaypoint = TransformOf(waypointList[size_t(n)]);
        if (sky::Transform* next = currentWaypoint.Get()) next->GetObject().SetActive(true);
        nextWP = n + 1;
    } else if (n == TotalWaypoints) {
        sky::Transform* arrow = waypointArrow.Get();
        if (!arrow)
            if (sky::Object* found = sky::Engine::Get().Find(kArrowName)) arrow = &found->GetTransform();
        if (arrow) sky::Destroy(&arrow->GetObject());
        sky::Destroy(&GetObject());
    }
}

void AdvanceGuide(WaypointController* guide, int32_t number) {
    if (!guide) {
        sky::LogWarning("no waypoint guide to advance (waypoint " + std::to_string(number) + ")");
        return;
    }
    // The number selects only the event; which waypoint comes next depends on nextWP alone. The
    // event has to fire first, because ChangeTarget may destroy the guide.
    guide->WaypointEvent(number);
    guide->ChangeTarget();
}

}  // namespace skylift
