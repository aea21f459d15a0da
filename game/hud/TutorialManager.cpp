/*
 * Runs the guided first flight from the player's touch on this object to its end. Until then
 * OnFrame turns the helicopter and the guide arrow toward the trigger. A contact or trigger notice
 * goes through Touched, which either loads the lines and starts the StartTutorial routine or, once
 * the tutorial is stored as over, starts level 0. The routine types the lines and switches the
 * hints; it ends in Finish, and so does Skip, after stopping the routine. The running flag is
 * mirrored in GameManager, so it has to be changed through SetRunning.
 */
#include "hud/TutorialManager.h"

#include <cmath>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelLaunch.h"
#include "flow/LevelManager.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HeliInput.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "hud/ControlNames.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(TutorialManager) {
    r.Field("dataFilePath", &TutorialManager::dataFilePath).Names("text");
    r.Field("messageText", &TutorialManager::messageText);
    r.Field("selectionLevels", &TutorialManager::selectionLevels);
    r.Field("lookAroundUI", &TutorialManager::lookAroundUI);
    r.Field("engineForceUI_vertical", &TutorialManager::engineForceUI_vertical);
    r.Field("engineForceUI_horizontal", &TutorialManager::engineForceUI_horizontal);
    r.Field("joystickUI_vertical", &TutorialManager::joystickUI_vertical);
    r.Field("joystickUI_horizontal", &TutorialManager::joystickUI_horizontal);
    r.Field("shownWhileRunning", &TutorialManager::shownWhileRunning);
    r.Field("hiddenWhileRunning", &TutorialManager::hiddenWhileRunning);
    r.Field("skipText", &TutorialManager::skipText);
    r.Method("StartTutorial", &TutorialManager::StartTutorial);
    r.Method("Skip", &TutorialManager::Skip);
}

// The result has at least one entry: an empty text gives one empty line, and "a\n" gives "a" and
// "". Empty lines are kept because StartTutorial picks its hints by line index, which dropping
// them would shift.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

namespace {

sky::Object* ParentOf(const sky::Handle<sky::Object>& o) { return o.Get() ? o->Parent() : nullptr; }

// Seconds a line's control must be used before the tutorial moves on.
constexpr double kUseFor = 0.4;

}  // namespace

// Only the first pair of braces counts: a line with {stick} before {climb} gives "", as stick is
// not in the list. A missing opening brace is passed on as npos through close, so one test covers
// both braces.
std::string AskedControl(const std::string& line) {
    const size_t open = line.find('{');
    const size_t close = open == std::string::npos ? open : line.find('}', open);
    if (close == std::string::npos) return "";
    const std::string name = line.substr(open + 1, close - open - 1);
    for (const char* asked : {"look", "climb", "descend", "slide", "turn", "forward", "back"})
        if (name == asked) return name;
    return "";
}

// Climb and descend accept either direction, as do forward and back, so a line is satisfied by
// moving along its axis. An unknown name counts as in use, which keeps a wait on it from lasting
// forever.
bool ControlInUse(const std::string& name) {
    auto& engine = sky::Engine::Get();
    const auto* heli = engine.FindComponent<HelicopterController>();
    const auto* stick = engine.FindComponent<MobileInputController>();
    const float h = stick ? stick->Horizontal : 0.0f, v = stick ? stick->Vertical : 0.0f;
    if (name == "look") return (heli && heli->isFPSInUse) || glm::length(heliinput::LookFromDevices()) > 0.3f;
    if (name == "climb" || name == "descend")
        return (heli && (heli->isMovingUp || heli->isMovingDown)) || heliinput::ClimbHeld() ||
               heliinput::DescendHeld();
    if (name == "slide")
        return (heli && (heli->isMovingLeft || heli->isMovingRight)) || heliinput::LeftHeld() ||
               heliinput::RightHeld();
    if (name == "turn") return std::abs(h) > 0.3f;
    if (name == "forward" || name == "back") return std::abs(v) > 0.3f;
    return true;
}

namespace {}  // namespace

sky::Object* TutorialManager::Panel() const {
    sky::Text* text = messageText.Get();
    sky::Object* parent = text ? text->GetObject().Parent() : nullptr;
    return parent ? parent->Parent() : nullptr;
}

void TutorialManager::OnFrame() {
    GuideToTrigger();
    // The guide above has to run before this return, as it does its work while no tutorial is
    // running.
    if (!running_) return;
    if (sky::Text* label = skipText.Get()) {
        const std::string text =
            sky::LastInputDevice() == sky::InputDevice::KeyboardMouse ? "SKIP (ENTER)" : "SKIP";
        if (label->text != text) label->SetText(text);
    }
    // Enter skips too, in flight only: on the pause screen it takes the highlighted button.
    if (sky::TimeScale() > 0 && sky::GetInput().KeyPressed(kSkipKey)) Skip();
}

void TutorialManager::ShowRunning(bool running) {
    for (const auto& o : shownWhileRunning) SetShown(o, running);
    for (const auto& o : hiddenWhileRunning) SetShown(o, !running);
}

void TutorialManager::GuideToTrigger() {
    GameManager* gm = GameManager::instance;
    // All of these must hold for the arrow to be driven from here; once a level is current or the
    // tutorial has started, this method leaves the arrow's direction alone.
    const bool waiting = gm && !isTutorialStarted && TutorialOverValue() == 0 && !gm->CurrentLevelHandler();
    sky::Object* arrow = gm ? gm->FollowArrow.Get() : nullptr;
    if (!waiting) {
        // The tutorial took over (a level that starts instead shows the arrow for its guide).
        if (guiding_ && arrow && isTutorialStarted) arrow->SetActive(false);
        guiding_ = false;
        return;
    }
    sky::Object* heli = gm->_player.Get();
    // Once, after the start pad was chosen (the game-scene controller's first frame).
    if (!faced_ && heli) {
        faced_ = true;
        const sky::Vec3 d = GetTransform().Position() - heli->GetTransform().Position();
        // Within one unit along the ground the direction means little, so the heading is kept,
        // though faced_ is already set and no second try follows. Otherwise the yaw comes from
        // atan2(x, z): a trigger straight along +z gives 0 degrees, one along +x gives 90.
        if (d.x * d.x + d.z * d.z > 1) {
            heli->GetTransform().SetRotation(
                sky::EulerToQuat(sky::Vec3(0, glm::degrees(std::atan2(d.x, d.z)), 0)));
            // The view turns with it at once rather than swinging round in the first second.
            if (sky::Object* rig = gm->_followCamera.Get())
                if (auto* follow = rig->GetComponent<FollowTargetCamera>()) follow->Snap();
        }
    }
    if (!arrow) return;
    if (!arrow->ActiveSelf()) arrow->SetActive(true);
    arrow->GetTransform().LookAt(GetTransform().Position(), sky::kUp);
    guiding_ = true;
}

void TutorialManager::OnContactEnter(const sky::ContactNotice& notice) { Touched(notice.other); }

void TutorialManager::OnTriggerEnter(const sky::TriggerNotice& notice) { Touched(notice.other); }

void TutorialManager::Touched(const sky::Object* other) {
    // One visit can bring both a contact and a trigger notice, or several of either;
    // isTutorialStarted stops the later ones from starting level 0 in the middle of the tutorial.
    if (!other || other->Tag() != "Player" || isTutorialStarted) return;
    auto& store = Store();
    const int over = TutorialOverValue();
    if (over == 0) {
        // Stored when the tutorial begins, not when it ends, so one that is broken off still
        // counts as over on a later visit.
        store.SetInt("TutorialOver", 1);
        isTutorialStarted = true;
        if (GameManager::instance) GameManager::instance->TutorialStarted();
        // Has to be filled before the routine is started, as the routine copies the lines from it.
        fileDataArray = SplitLines(sky::Engine::Get().LoadText(dataFilePath));
        if (sky::Object* panel = Panel()) panel->SetActive(true);
        routine_ = StartRoutine(StartTutorial());
    } else if (over == 1) {
        if (auto* lm = sky::Engine::Get().FindComponent<LevelManager>())
            lm->StartLevel(0);
        else
            sky::LogError("TutorialManager: no LevelManager in the scene; level 0 is not started");
    }
}

void TutorialManager::SetRunning(bool running) {
    running_ = running;
    if (GameManager::instance) GameManager::instance->tutorialRunning = running;
}

void TutorialManager::OnRemove() {
    // Clears GameManager's copy of the flag, which would otherwise stay true after this component
    // is gone. Finish is not called, so removal does not report the tutorial as finished.
    if (running_) SetRunning(false);
}

sky::Routine TutorialManager::StartTutorial() {
    SetRunning(true);
    ShowRunning(true);
    for (const auto& o : selectionLevels) SetShown(o, false);
    // Copied: the lines stay as they were when the tutorial began.
    const std::vector<std::string> lines = fileDataArray;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The cases are zero-based line numbers of the tutorial text, so case 2 belongs to its
        // third line. Adding or removing a line in the text moves the hints off the lines they
        // illustrate unless these numbers change too.
        switch (i) {
            case 2:
                SetShown(lookAroundUI, true);
                break;
            case 3:
                SetShown(lookAroundUI, false);
                break;
            case 4:
                SetShown(lookAroundUI, false);
                // The hint can only be seen when its parent is active as well.
                if (sky::Object* p = ParentOf(engineForceUI_vertical)) p->SetActive(true);
                SetShown(engineForceUI_vertical, true);
                break;
            case 6:
                SetShown(engineForceUI_vertical, false);
                SetShown(engineForceUI_horizontal, true);
                break;
            case 8:
                SetShown(engineForceUI_horizontal, false);
                if (sky::Object* p = ParentOf(joystickUI_horizontal)) p->SetActive(true);
                SetShown(joystickUI_horizontal, true);
                break;
            case 10:
                SetShown(joystickUI_horizontal, false);
                SetShown(joystickUI_vertical, true);
                break;
            default:
                if (i + 1 == lines.size()) SetShown(joystickUI_vertical, false);
                break;
        }
        // Named for the device in use when the line begins.
        const std::string line = ExpandControls(lines[i], sky::LastInputDevice());
        std::string shown;
        if (sky::Text* t = messageText.Get()) t->SetText(shown);
        // Waits are counted from a schedule, so frame lengths do not add up into drift.
        double due = sky::GameTime();
        for (size_t c = 0; c < line.size();) {
            // One character at a time: a UTF-8 sequence goes in whole.
            size_t next = c + 1;
            while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
            // For a two-byte character such as C3 A9, next has moved past A9, so both bytes are
            // added together and the text never holds half a character.
            shown.append(line, c, next - c);
            c = next;
            if (sky::Text* t = messageText.Get()) t->SetText(shown);
            // If the routine resumes 0.01 seconds late, the next wait is 0.04 instead of 0.05, so
            // twenty characters still take about one second.
            due += kTypeDelay;
            co_await sky::Wait(float(due - sky::GameTime()));
        }
        // A line that asks for a control waits until the player has used it a moment (SKIP
        // ends the tutorial meanwhile); then a short pause before the next line.
        const std::string asked = AskedControl(lines[i]);
        if (!asked.empty()) {
            double used = 0, last = sky::GameTime();
            while (used < kUseFor) {
                co_await sky::NextFrame();
                const double now = sky::GameTime();
                // Time in use adds up and is not reset on release: 0.25 seconds and later another
                // 0.15 are enough.
                used = ControlInUse(asked) ? used + (now - last) : used;
                last = now;
            }
            // The schedule is restarted from now, as the wait for the player may have run far past
            // the old due time.
            due = sky::GameTime() + 1.5;
        } else {
            due += shown.find("Great") != std::string::npos ? 2.0 : 7.0;
        }
        co_await sky::Wait(float(due - sky::GameTime()));
    }
    Finish();
}

void TutorialManager::Skip() {
    if (!running_) return;
    sky::LogInfo("tutorial skipped");
    // Stopped before Finish, or the routine would go on typing and later call Finish a second
    // time. The routine's own ending has no need of this, as Finish is its last step.
    StopRoutine(routine_);
    Finish();
}

void TutorialManager::Finish() {
    // Cleared before TutorialFinished is called below, so GameManager already sees the tutorial as
    // not running, and a further Skip does nothing.
    SetRunning(false);
    routine_ = 0;
    ShowRunning(false);
    for (const auto* hint : {&lookAroundUI, &engineForceUI_vertical, &engineForceUI_horizontal,
                             &joystickUI_vertical, &joystickUI_horizontal})
        SetShown(*hint, false);
    if (sky::Object* panel = Panel()) panel->SetActive(false);
    if (GameManager::instance) GameManager::instance->TutorialFinished();
}

}  // namespace skylift
