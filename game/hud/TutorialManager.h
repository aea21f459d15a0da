#pragma once
// The guided first flight: on the helicopter's first visit to its trigger, a panel types out
// the lines of the tutorial text one by one while hints point at the controls; then level 0
// starts. Later visits start level 0 directly. Lines name controls in braces ("{climb}"),
// typed as the controls of the device in use (see ControlNames.h).

#include <string>
#include <vector>

#include "loop/Routine.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class TutorialManager : public sky::Component {
public:
    /// Text resource with the tutorial lines (a name under assets/text/).
    std::string dataFilePath = "null";
    /// The line being typed; its grandparent is the tutorial panel.
    sky::Handle<sky::Text> messageText;
    std::vector<std::string> fileDataArray;
    /// Hidden while the tutorial runs (the level markers).
    std::vector<sky::Handle<sky::Object>> selectionLevels;
    sky::Handle<sky::Object> lookAroundUI;
    sky::Handle<sky::Object> engineForceUI_vertical;
    sky::Handle<sky::Object> engineForceUI_horizontal;
    sky::Handle<sky::Object> joystickUI_vertical;
    sky::Handle<sky::Object> joystickUI_horizontal;
    bool isTutorialStarted = false;

    void OnRemove() override;
    void OnContactEnter(const sky::ContactNotice& notice) override;
    /// The trigger may also be a volume the helicopter flies through.
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

    /// The tutorial routine.
    sky::Routine StartTutorial();
    /// While its lines are being shown (the helicopter hovers in the ring meanwhile).
    bool Running() const { return running_; }

    /// Seconds per typed character.
    static constexpr float kTypeDelay = 0.05f;

private:
    void Touched(const sky::Object* other);
    /// Sets Running() and tells the game scene's blackboard.
    void SetRunning(bool running);
    bool running_ = false;
    sky::Object* Panel() const;
};

/// Splits a text at every line feed; a carriage return before one stays in its line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace skylift
