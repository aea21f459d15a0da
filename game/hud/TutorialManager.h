#pragma once
// The guided first flight: on the helicopter's first visit to its trigger, a panel types out
// the lines of the tutorial text one by one while hints point at the controls; then level 0
// starts. Later visits start level 0 directly. Lines name controls in braces ("{climb}"),
// typed as the controls of the device in use (see ControlNames.h). Before that first visit the
// helicopter starts facing the trigger and the guide arrow points at it; Skip ends a running
// tutorial at once (its panel's SKIP button, the pause screen).

#include <string>
#include <vector>

#include "loop/Input.h"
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
    /// Shown only while the tutorial runs (the pause screen's SKIP TUTORIAL), and hidden
    /// meanwhile (the RESTART it stands in for).
    std::vector<sky::Handle<sky::Object>> shownWhileRunning;
    std::vector<sky::Handle<sky::Object>> hiddenWhileRunning;
    /// The panel's SKIP label: it names the key while the keyboard is in use.
    sky::Handle<sky::Text> skipText;

    void OnRemove() override;
    void OnFrame() override;
    void OnContactEnter(const sky::ContactNotice& notice) override;
    /// The trigger may also be a volume the helicopter flies through.
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

    /// The tutorial routine.
    sky::Routine StartTutorial();
    /// While its lines are being shown (the helicopter hovers in the ring meanwhile).
    bool Running() const { return running_; }
    /// Ends a running tutorial now, as after its last line: the panel and the hints go and
    /// level 0 starts. Does nothing when no tutorial runs.
    void Skip();

    /// Seconds per typed character.
    static constexpr float kTypeDelay = 0.05f;
    /// The key that skips a running tutorial.
    static constexpr sky::Key kSkipKey = sky::Key::Enter;

private:
    void Touched(const sky::Object* other);
    /// Hides the panel and every hint, and hands over to level 0.
    void Finish();
    /// Before the tutorial has begun: the helicopter faces the trigger (once) and the guide
    /// arrow points at it.
    void GuideToTrigger();
    /// Sets Running() and tells the game scene's blackboard.
    void SetRunning(bool running);
    sky::Object* Panel() const;

    /// Shows or hides the objects that go with a running tutorial.
    void ShowRunning(bool running);

    bool running_ = false;
    uint64_t routine_ = 0;
    bool faced_ = false;
    bool guiding_ = false;
};

/// The control a tutorial line asks the player to use: its first name in braces when that is
/// a flight control ("climb" for "Hold {climb} to climb"), else "".
std::string AskedControl(const std::string& line);
/// Whether the player uses that control now (any device, the touch controls too).
bool ControlInUse(const std::string& name);

/// Splits a text at every line feed; a carriage return before one stays in its line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace skylift
