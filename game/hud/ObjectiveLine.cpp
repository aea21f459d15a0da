/*
 * Fills the HUD's objective, mission and star texts each frame from the current level, or with the
 * free-flight lines when there is none. The step from MissionSteps is compared with the one last
 * shown, and the step line is rebuilt and logged only on a change; a hint from FlightHints then
 * takes its place while there is one.
 */
#include "hud/ObjectiveLine.h"

#include <algorithm>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/ControlNames.h"
#include "input/InputDevice.h"
#include "reflect/Reflect.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ObjectiveLine) {
    r.Field("objectiveText", &ObjectiveLine::objectiveText);
    r.Field("missionText", &ObjectiveLine::missionText);
    r.Field("starText", &ObjectiveLine::starText);
    r.Field("freeFlightTitle", &ObjectiveLine::freeFlightTitle);
    r.Field("freeFlightText", &ObjectiveLine::freeFlightText);
    r.Field("tutorialText", &ObjectiveLine::tutorialText);
    r.Field("starCollectedText", &ObjectiveLine::starCollectedText);
    r.Field("starLostText", &ObjectiveLine::starLostText);
}

namespace {

void Show(const sky::Handle<sky::Text>& handle, const std::string& text) {
    if (sky::Text* t = handle.Get(); t && t->text != text) t->SetText(text);
}

}  // namespace

std::string ObjectiveLine::StepLine(const LevelHandler& level, const MissionStep& step) {
    // A level without step lines shows its first mission line throughout.
    if (level.steps.empty()) return level.missions.empty() ? "" : level.missions.front();
    // The index is held to the last line, so a list shorter than the mission repeats its end:
    // index 3 with two lines gives the second. An empty list has to return above, as size() - 1
    // would wrap round to a huge value.
    std::string line = level.steps[std::min(step.index, level.steps.size() - 1)];
    if (step.total > 1) line += " (" + std::to_string(step.done) + "/" + std::to_string(step.total) + ")";
    return line;
}

std::string ObjectiveLine::StarLine(const LevelHandler& level) const {
    if (level.ThirdStarByDistance()) return level.distanceNotMaintained ? starLostText : level.starLine;
    return level.collectedStar ? starCollectedText : level.starLine;
}

void ObjectiveLine::OnFrame() {
    const LevelHandler* level = GameManager::CurrentLevel();
    if (!level) {
        // Forgetting the level makes the next one count as new even if it is the same object, so
        // its title is set and its line logged again.
        shownLevel_ = nullptr;
        stepLine_.clear();
        hint_.clear();
        Show(objectiveText, freeFlightTitle);
        // The keys of the device in use, before the tutorial has shown them.
        Show(missionText, ExpandControls(Store().GetInt("TutorialOver") == 1 ? freeFlightText : tutorialText,
                                         sky::LastInputDevice()));
        Show(starText, "");
        return;
    }
    const MissionStep step = steps_.Current(*level);
    if (level != shownLevel_ || !(step == shownStep_)) {
        const std::string line = StepLine(*level, step);
        // The log follows the mission as the player sees it (and the campaign's checks read it).
        if (line != stepLine_) sky::LogInfo("objective: " + line);
        shownLevel_ = level;
        shownStep_ = step;
        stepLine_ = line;
        Show(objectiveText, level->mainObjective);
    }
    // Asked for every frame, outside the change test above, as a hint can come and go while the
    // step stays the same.
    const std::string hint = hints.Line(*level, step);
    if (hint != hint_ && !hint.empty()) sky::LogInfo("hint: " + hint);
    hint_ = hint;
    Show(missionText, hint.empty() ? stepLine_ : hint);
    Show(starText, StarLine(*level));
}

}  // namespace skylift
