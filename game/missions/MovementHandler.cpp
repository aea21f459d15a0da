/*
 * Holds a path-driven vehicle back: the first frame starts a routine that waits startDelay and
 * then enables the path follower on the same object. The follower has to start out disabled for
 * the delay to show. SpeedAdjuster sets the speed of that same follower without regard to the
 * routine, and both log a warning and change nothing when there is none.
 */
#include "missions/MovementHandler.h"

#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"
#include "path/PathFollower.h"

namespace skylift {

SKY_REGISTER(MovementHandler) {
    r.Field("startDelay", &MovementHandler::startDelay);
    r.Method("StartMovementDelay", &MovementHandler::StartMovementDelay);
    r.Method("SpeedAdjuster", &MovementHandler::SpeedAdjuster);
}

namespace {

sky::PathFollower* FollowerOf(sky::Object& o) {
    auto* follower = o.GetComponent<sky::PathFollower>();
    if (!follower) sky::LogWarning("MovementHandler: \"" + o.Name() + "\" has no path follower");
    return follower;
}

}  // namespace

void MovementHandler::OnFirstFrame() { StartRoutine(StartMovementDelay()); }

sky::Routine MovementHandler::StartMovementDelay() {
    co_await sky::Wait(startDelay);
    if (sky::PathFollower* follower = FollowerOf(GetObject())) follower->SetEnabled(true);
}

void MovementHandler::SpeedAdjuster() {
    // Draws 0 and 3 give 20, 2 and 5 give 30, the rest 25.
    static constexpr float kSpeeds[7] = {20, 25, 30, 20, 25, 30, 25};
    const int draw = sky::Random::Global().Range(0, 7);
    if (sky::PathFollower* follower = FollowerOf(GetObject())) follower->SetSpeed(kSpeeds[draw]);
}

}  // namespace skylift
