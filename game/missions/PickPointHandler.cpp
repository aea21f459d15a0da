#include "missions/PickPointHandler.h"

#include "anim/Animator.h"
#include "core/Log.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "missions/MissionLinks.h"
#include "missions/MissionUtil.h"
#include "missions/WaypointController.h"
#include "physics/BoxCollider.h"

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
    r.Method("rescuePickupDelay", &PickPointHandler::rescuePickupDelay);
    r.Method("Walking", &PickPointHandler::Walking);
}

namespace {

constexpr float kCutSceneSeconds = 7;

void SetAnimatorBool(const sky::Object* o, const char* name, bool value) {
    if (!o) return;
    if (auto* anim = o->GetComponent<sky::Animator>()) anim->SetBool(name, value);
}

void SetShownObject(const sky::Handle<sky::Object>& o, bool shown) {
    if (sky::Object* object = o.Get()) object->SetActive(shown);
}

}  // namespace

void PickPointHandler::OnTriggerEnter(const sky::TriggerNotice& notice) { TryPickUp(notice); }

void PickPointHandler::OnTriggerStay(const sky::TriggerNotice& notice) { TryPickUp(notice); }

void PickPointHandler::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (notice.other && notice.other->Tag() == "Player") playerInside_ = false;
}

void PickPointHandler::TryPickUp(const sky::TriggerNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    playerInside_ = true;
    if (started_) return;
    auto* heli = notice.other->GetComponent<HelicopterController>();
    if (!heli || !heli->isladderon) return;
    started_ = true;
    StartRoutine(rescuePickupDelay());
}

sky::Routine PickPointHandler::rescuePickupDelay() {
    Walking();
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
    if (!isWalking) return;
    sky::Object* person = character.Get();
    sky::Transform* ladder = pickPointLadder.Get();
    if (!person || !ladder) {
        isWalking = false;
        return;
    }
    sky::Transform& t = person->GetTransform();
    const sky::Vec3 goal = ladder->Position();
    t.LookAt(goal);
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
