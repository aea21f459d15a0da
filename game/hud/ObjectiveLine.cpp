/*
 * Works out two lines of text each frame, from the current level if there is one and otherwise
 * from the free-flight strings, and hands them to their labels.
 */
#include "hud/ObjectiveLine.h"

#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "reflect/Reflect.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ObjectiveLine) {
    r.Field("objectiveText", &ObjectiveLine::objectiveText);
    r.Field("missionText", &ObjectiveLine::missionText);
    r.Field("freeFlightTitle", &ObjectiveLine::freeFlightTitle);
    r.Field("freeFlightText", &ObjectiveLine::freeFlightText);
    r.Field("tutorialText", &ObjectiveLine::tutorialText);
}

void ObjectiveLine::OnFrame() {
    std::string objective, mission;
    if (const LevelHandler* level = GameManager::CurrentLevel()) {
        objective = level->mainObjective;
        mission = level->CurrentMissionLine();
    } else {
        objective = freeFlightTitle;
        // TutorialManager sets this key to 1 when the tutorial starts, not when it ends, so the
        // hint changes at that moment.
        mission = Store().GetInt("TutorialOver") == 1 ? freeFlightText : tutorialText;
    }
    // Comparing first means SetText runs only when the words change, although this method runs
    // each frame.
    if (sky::Text* t = objectiveText.Get(); t && t->text != objective) t->SetText(objective);
    if (sky::Text* t = missionText.Get(); t && t->text != mission) t->SetText(mission);
}

}  // namespace skylift
