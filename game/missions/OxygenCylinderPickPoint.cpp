/*
 * Contact notices and the frame tick share one clock: contact starts it, OnFrame advances it, and
 * the end of contact resets it. Once it reaches the rest time, Touching checks that the helicopter
 * reports itself on the ground, freezes its body and starts pickupDelay. That routine sets
 * isPicked before its first wait, which bars a second run, and sets loaded_ only after the body is
 * released.
 */
#include "missions/OxygenCylinderPickPoint.h"

#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "missions/MissionLinks.h"
#include "missions/WaypointController.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(OxygenCylinderPickPoint) {
    r.Field("Cylinders", &OxygenCylinderPickPoint::Cylinders);
    r.Field("CutSceneCamera", &OxygenCylinderPickPoint::CutSceneCamera);
    r.Field("waypointController", &OxygenCylinderPickPoint::waypointController);
    r.Field("waypointNumber", &OxygenCylinderPickPoint::waypointNumber);
    r.Method("pickupDelay", &OxygenCylinderPickPoint::pickupDelay);
}

namespace {

constexpr float kRestSeconds = 2;
constexpr float kLoadSeconds = 3;
constexpr float kLeaveSeconds = 5;

void SetPlayerFrozen(bool frozen) {
    if (sky::Rigidbody* body = PlayerBody()) body->SetKinematic(frozen);
}

}  // namespace

void OxygenCylinderPickPoint::OnContactEnter(const sky::ContactNotice& notice) { Touching(notice); }

void OxygenCylinderPickPoint::OnContactStay(const sky::ContactNotice& notice) { Touching(notice); }

void OxygenCylinderPickPoint::OnContactExit(const sky::ContactNotice&) {
    timer = 0;
    isTimerStart = false;
}

void OxygenCylinderPickPoint::OnFrame() {
    if (isTimerStart) timer += sky::DeltaTime();
}

void OxygenCylinderPickPoint::Touching(const sky::ContactNotice& notice) {
    isTimerStart = true;
    // Time is added in OnFrame, not here, so several contact notices within one frame do not make
    // the clock run faster.
    if (isPicked || timer < kRestSeconds || !notice.other || notice.other->Tag() != "Player") return;
    auto* heli = notice.other->GetComponent<HelicopterController>();
    if (!heli || !heli->IsOnGround) return;
    SetPlayerFrozen(true);
    StartRoutine(pickupDelay());
}

sky::Routine OxygenCylinderPickPoint::pickupDelay() {
    isPicked = true;
    if (sky::Object* camera = CutSceneCamera.Get()) camera->SetActive(true);
    co_await sky::Wait(kLoadSeconds);
    if (sky::Object* cylinders = Cylinders.Get()) cylinders->SetActive(false);
    co_await sky::Wait(kLeaveSeconds);
    if (sky::Object* camera = CutSceneCamera.Get()) camera->SetActive(false);
    SetPlayerFrozen(false);
    // Set before the guide moves on, so that an event bound to the waypoint already finds Loaded()
    // true.
    loaded_ = true;
    AdvanceGuide(waypointController.Get(), waypointNumber);
}

}  // namespace skylift
