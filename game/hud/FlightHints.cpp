#include "hud/FlightHints.h"

#include "flow/LevelHandler.h"
#include "helicopter/ControlBindings.h"
#include "helicopter/HelicopterController.h"
#include "hud/ControlNames.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "missions/CurrentObjective.h"
#include "missions/MissionLinks.h"
#include "missions/PickPointHandler.h"

namespace skylift {

namespace {

std::string WithReach(std::string text, int reach) {
    if (const size_t at = text.find("{reach}"); at != std::string::npos)
        text.replace(at, 7, std::to_string(reach));
    return text;
}

}  // namespace

std::string FlightHints::Line(const LevelHandler& level, const MissionStep& step) {
    if (&level != level_) {
        level_ = &level;
        tooHighAt_ = nullptr;
        flown_ = false;
        grounded_ = 0;
    }
    const Objective goal = CurrentObjective();
    const sky::Object* body = PlayerObject();
    const HelicopterController* heli = PlayerHelicopter();
    // The level has ended, or a cut scene has the helicopter.
    if (!goal || !body || !heli || !body->ActiveInHierarchy()) return "";

    if (goal.kind == Objective::Kind::PickPoint) {
        PickPointHandler* pick = goal.object->GetComponent<PickPointHandler>();
        if (pick && pick->PlayerAbove()) {
            // The ladder's button shows only inside the volume, so its key does nothing up here.
            if (heli->isladderon || ControlBindings::Pressed(ControlAction::Ladder)) tooHighAt_ = pick;
        } else {
            tooHighAt_ = nullptr;
        }
        if (pick && tooHighAt_.Get() == pick) return WithReach(tooHighText, pick->ReachAltitude());
    }

    if (!heli->IsOnGround || !(heli->_engineCurrentSpeed > 0)) {
        flown_ = flown_ || heli->_engineCurrentSpeed > 0;
        grounded_ = 0;
        return "";
    }
    grounded_ += sky::DeltaTime();
    // The oxygen pad's loading step is the one that wants the helicopter down.
    const bool wanted = level.oxygenTanks && step.index == 1;
    if (!flown_ || wanted || grounded_ < groundedDelay) return "";
    return ExpandControls(groundedText, sky::LastInputDevice());
}

}  // namespace skylift
