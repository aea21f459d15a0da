/*
 * Trigger notices start a rescue and the frame tick carries it out. TryPickUp, fed by both enter
 * and stay, launches rescuePickupDelay once; that routine calls Walking to swap the helicopters
 * and set isWalking, which makes OnFrame move the person to the ladder. The timed wait and the
 * walk run side by side, neither waiting for the other, and after the wait the routine restores
 * the player and advances the guide. Separately, the collider sizes give the height shown on the
 * label.
 */
#include "missions/PickPointHandler.h"

#include <algorithm>
#include <cmath>

#include "anim/Animator.h"
#include "core/Log.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "missions/MissionLinks.h"
#include "missions/MissionUtil.h"
#include "missions/WaypointController.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "render/WorldText.h"

namespace skylift {

SKY_REGISTER(PickPointHandler) {
    r.Field("cutSceneCamera", &PickPointHandler::cutSceneCamera);
    r.Field("character", &PickPointHandler::character);
    r.Field("pickPointLadder", &PickPointHandler::pickPointLadder);
    r.Field("isWalking", &PickPointHandler::isWalking);
    r.Field("walkingSpeed", &PickPointHandler::walkingSpeed);
    r.Field("DummyHeli", &PickPointHandler::DummyHeli);
    r.Field("waypointController", &PickPointHandler::waypointController);
    r.Field("waypointNumber", &PickPointHandler::waypointNumber);
    r.Field("reachLabel", &PickPointHandler::reachLabel);
    r.Field("reachText", &PickPointHandler::reachText);
    r.Method("rescuePickupDelay", &PickPointHandler::rescuePickupDelay);
    r.Method("Walking", &PickPointHandler::Walking);
}

namespace {

constexpr float kCutSceneSeconds = 7;
// How far beside the volume's edge the helicopter still counts as over it.
constexpr float kAboveMargin = 3;

// How far the helicopter's lowest solid part (its skids) lies below its position, the height
// that ALTITUDE reads; the volume holds the helicopter once that part is inside it.
float DepthBelowOrigin(const sky::Object& heli) {
    float lowest = 0;
    bool any = false;
    for (const sky::Collider* c : heli.GetComponents<sky::Collider>()) {
        if (c->isTrigger || !c->Live()) continue;
        // Centres and sizes are used as stored, in the helicopter's local units. A box with centre
        // y 0.5 and height 3 has its bottom at -1, and a capsule lying on its side with centre y
        // -1.2 and radius 0.3 reaches -1.5, so the two together give a depth of 1.5. Other
        // collider shapes count by their centre alone.
        float bottom = c->center.y;
        if (const auto* box = dynamic_cast<const sky::BoxCollider*>(c))
            bottom -= box->size.y * 0.5f;
        else if (const auto* capsule = dynamic_cast<const sky::CapsuleCollider*>(c))
            bottom -= capsule->direction == sky::Axis::Y ? capsule->height * 0.5f : capsule->radius;
        // The first collider replaces the initial 0, so a helicopter whose parts all lie above its
        // origin gives a negative depth.
        lowest = any ? std::min(lowest, bottom) : bottom;
        any = true;
    }
    return any ? -lowest : 0.0f;
}

void SetAnimatorBool(const sky::Object* o, const char* name, bool value) {
    if (!o) return;
    if (auto* anim = o->GetComponent<sky::Animator>()) anim->SetBool(name, value);
}

void SetShownObject(const sky::Handle<sky::Object>& o, bool shown) {
    if (sky::Object* object = o.Get()) object->SetActive(shown);
}

}  // namespace

// The box's top in world space plus the helicopter's depth, rounded down: a top at 40 and a depth
// of 1.5 give 41, so the label never names more than the computed 41.5. Without a box the object's
// own height is used.
int PickPointHandler::ReachAltitude() const {
    const auto* box = GetObject().GetComponent<sky::BoxCollider>();
    if (!box) return int(std::floor(GetTransform().Position().y));
    const float top = GetTransform().TransformPoint(box->center + sky::Vec3(0, box->size.y * 0.5f, 0)).y;
    const sky::Object* heli = PlayerObject();
    return int(std::floor(top + (heli ? DepthBelowOrigin(*heli) : 0.0f)));
}

bool PickPointHandler::PlayerAbove() const {
    const sky::Object* heli = PlayerObject();
    const auto* box = GetObject().GetComponent<sky::BoxCollider>();
    if (!heli || !heli->ActiveInHierarchy() || !box || !box->Live() || playerInside_) return false;
    // In the pick point's own space: a turned roof is measured along the volume's edges.
    const sky::Vec3 p = GetTransform().InverseTransformPoint(heli->GetTransform().Position());
    const sky::Vec3 half = box->size * 0.5f;
    // The margin is in local units too: a box 10 wide accepts up to 5 + 3 = 8 from its centre.
    return std::abs(p.x - box->center.x) <= half.x + kAboveMargin &&
           std::abs(p.z - box->center.z) <= half.z + kAboveMargin && p.y > box->center.y;
}

void PickPointHandler::ShowReach() {
    sky::WorldText* label = reachLabel.Get();
    if (!label) return;
    std::string text = reachText;
    if (const size_t at = text.find("{reach}"); at != std::string::npos)
        text.replace(at, 7, std::to_string(ReachAltitude()));
    if (label->text != text) label->SetText(text);
}

void PickPointHandler::OnTriggerEnter(const sky::TriggerNotice& notice) { TryPickUp(notice); }

void PickPointHandler::OnTriggerStay(const sky::TriggerNotice& notice) { TryPickUp(notice); }

void PickPointHandler::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (notice.other && notice.other->Tag() == "Player") playerInside_ = false;
}

void PickPointHandler::TryPickUp(const sky::TriggerNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    // Recorded before the ladder test, so PlayerInside() is true while the ladder is still up.
    // Stay notices repeat that test, so a ladder lowered after entering also starts the rescue.
    playerInside_ = true;
    if (started_) return;
    auto* heli = notice.other->GetComponent<HelicopterController>();
    if (!heli || !heli->isladderon) return;
    started_ = true;
    StartRoutine(rescuePickupDelay());
}

sky::Routine PickPointHandler::rescuePickupDelay() {
    Walking();
    // The wait is fixed and does not look at the walk: at the default 5 units per second the
    // person covers about 35 units in it.
    co_await sky::Wait(kCutSceneSeconds);

    if (sky::Object* player = PlayerObject()) player->SetActive(true);
    SetShownObject(cutSceneCamera, false);
    SetShownObject(character, false);
    SetShownObject(DummyHeli, false);
    if (HelicopterController* heli = PlayerHelicopter()) {
        SetAnimatorBool(heli->ladder.Get(), "ladderUp", true);
        // The ladder counts as raised: the next press of the ladder button lowers it.
        heli->isladderon = false;
        heli->ladderCount = 1;
    }
    done_ = true;
    AdvanceGuide(waypointController.Get(), waypointNumber);
}

void PickPointHandler::Walking() {
    HelicopterController* heli = PlayerHelicopter();
    if (!heli || !heli->isladderon) return;
    SetShownObject(DummyHeli, true);
    if (sky::Object* player = PlayerObject()) player->SetActive(false);
    isWalking = true;
    SetAnimatorBool(character.Get(), "walking", true);
    if (auto* box = GetObject().GetComponent<sky::BoxCollider>()) box->SetEnabled(false);
    if (!GetObject().Children().empty()) GetObject().Children()[0]->SetActive(false);
    SetShownObject(cutSceneCamera, true);
}

void PickPointHandler::OnFrame() {
    ShowReach();
    if (!isWalking) return;
    sky::Object* person = character.Get();
    sky::Transform* ladder = pickPointLadder.Get();
    // Only the walk ends here; the routine's wait goes on and still brings the helicopter back.
    if (!person || !ladder) {
        isWalking = false;
        return;
    }
    sky::Transform& t = person->GetTransform();
    const sky::Vec3 goal = ladder->Position();
    t.LookAt(goal);
    // MoveTowards ends exactly on the goal, which the SamePosition test relies on: at speed 5 and
    // a 0.02 s frame the step is 0.1, so a remaining 0.06 is covered in full and not overshot.
    t.SetPosition(MoveTowards(t.Position(), goal, walkingSpeed * sky::DeltaTime()));
    if (!sky::SamePosition(t.Position(), goal)) return;
    // At the ladder: face it and climb.
    t.LookAt(goal + ladder->Forward());
    SetAnimatorBool(person, "walking", false);
    SetAnimatorBool(person, "climbing", true);
    sky::LogNoise("Here iT IS CLIMBING");
    isWalking = false;
}

}  // namespace skylift
