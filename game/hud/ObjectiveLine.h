#pragma once
// A small line on the HUD with what to do now: in a level its main objective and the mission
// line the player is on; in free flight how to start a mission.

#include <string>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class ObjectiveLine : public sky::Component {
public:
    sky::Handle<sky::Text> objectiveText;
    sky::Handle<sky::Text> missionText;
    std::string freeFlightTitle = "FREE FLIGHT";
    std::string freeFlightText = "Fly into a LEVEL marker to start its mission";
    /// Free flight before the tutorial has begun.
    std::string tutorialText = "Fly into the green TUTORIAL ring to learn to fly";

    void OnFrame() override;
};

}  // namespace skylift
