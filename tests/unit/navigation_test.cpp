// Keyboard and controller navigation over a small fixture screen: moves by direction, taps,
// sliders, back buttons, which group has the keys, the in-flight group that only pauses, and
// held keys that repeat.

#include "ui/Navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "data/SceneFile.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace sky {
namespace {

// Drives a navigation system through whole engine frames and checks two results: which control is
// highlighted and which taps came out. Each test gets a fresh engine with a scene built from JSON;
// queued keys and pad states go in, frames run, and Selected() reads the current group's
// highlight. Taps travel through the scene's onClick and onValueChanged bindings to NavProbe,
// which appends to this global list. The list and the gamepad state outlive a test, so SetUp
// clears both. The menu starts hidden: a test has to show it, and let it settle before it answers
// presses.
std::vector<std::string> gCalls;

class NavProbe : public Component {
public:
    void Hit(const std::string& what) { gCalls.push_back(what); }
    void OnFrame() override {
        // Whoever reads input after the UI: a back the UI answered is not seen here.
        if (GetInput().KeyPressed(Key::Escape)) gCalls.push_back("escape seen");
    }
};

// The scene JSON refers to the type and the method by these names, so a rename here has to be made
// in kScreen and Button() too.
SKY_REGISTER(NavProbe) { r.Method("Hit", &NavProbe::Hit); }

// The button's own name is the tap's argument, so gCalls tells which button was tapped. In
// nlohmann's brace lists, a list made up only of string-first pairs becomes an object and other
// lists become arrays; the extra braces around the components and the onClick entry make arrays of
// objects.
nlohmann::json Button(const std::string& name, Vec2 pos, bool active = true) {
    return {
        {"name", name},
        {"active", active},
        {"components",
         {{{"type", "RectTransform"}, {"anchoredPosition", {pos.x, pos.y}}, {"sizeDelta", {200, 80}}},
          {{"type", "Image"}},
          {{"type", "Button"}, {"onClick", {{{"target", "#probe"}, {"method", "Hit"}, {"arg", name}}}}}}}};
}

// A 2 x 2 grid (A B over C D), a slider under it, a toggle, and a BACK button; a dialog that
// covers it with higher priority; a HUD group that does not navigate; another screen that may
// take the menu's place.
const char* kScreen = R"([
  {"name": "Probe", "id": "probe", "components": [{"type": "NavProbe"}]},
  {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "NavigationGroup", "navigate": false, "backButton": "#pause"}],
   "children": [{"name": "Pause", "id": "pause", "components": [
       {"type": "RectTransform", "anchoredPosition": [800, 450], "sizeDelta": [80, 80]}, {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "#probe", "method": "Hit", "arg": "Pause"}]}]}]},
  {"name": "Menu", "id": "menu", "active": false,
   "components": [{"type": "Canvas", "sortOrder": 1}, {"type": "NavigationGroup", "priority": 5, "backButton": "#back",
                                                        "exclude": ["#skip"]}],
   "children": [
     {"name": "Volume", "id": "volume", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -250], "sizeDelta": [400, 40]}, {"type": "Image"},
        {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 50}]},
     {"name": "Switch", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -350], "sizeDelta": [150, 70]}, {"type": "Image"},
        {"type": "Toggle", "onValueChanged": [{"target": "#probe", "method": "Hit", "arg": "Switch"}]}]},
     {"name": "Skip", "id": "skip", "components": [
        {"type": "RectTransform", "anchoredPosition": [600, 0], "sizeDelta": [100, 100]}, {"type": "Image"},
        {"type": "Button"}]},
     {"name": "Dialog", "id": "dialog", "active": false,
      "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                     {"type": "NavigationGroup", "priority": 9, "backButton": "#no"}],
      "children": []}
   ]},
  {"name": "Other", "active": false,
   "components": [{"type": "Canvas", "sortOrder": 2}, {"type": "NavigationGroup", "priority": 5}],
   "children": [{"name": "Ok", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "#probe", "method": "Hit", "arg": "Ok"}]}]}]}
])";

class NavigationTest : public ::testing::Test {
protected:
    // The systems are added before the scene is attached, and the JSON is completed before it is
    // built. The closing Frame() runs with Menu still inactive, so a test begins with Hud as the
    // only active group.
    void SetUp() override {
        SetLogToStderr(false);
        gCalls.clear();
        Gamepads::Get().Clear();
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        AddUi(*engine);
        navigation = AddNavigation(*engine);
        auto doc = nlohmann::json::parse(kScreen);
        // Index 2 is Menu, after Probe and Hud. Its children from kScreen (Volume, Switch, Skip,
        // Dialog) keep places 0 to 3, so the buttons appended below take 4 to 9 and Volume stays
        // the first control in scene order.
        auto& menu = doc[2]["children"];
        for (auto b :
             {Button("A", {-150, 100}), Button("B", {150, 100}), Button("C", {-150, 0}),
              Button("D", {150, 0}), Button("Back", {-600, 400}), Button("Hidden", {150, -150}, false)})
            menu.push_back(b);
        // Hidden was pushed last and Back just before it. The menu's backButton refers to "#back",
        // so reordering the list above would put that id on the wrong button.
        menu.back()["id"] = "hidden";
        menu[menu.size() - 2]["id"] = "back";
        // Place 3 is Dialog. Its backButton is "#no", so No must be the last one pushed when the
        // id is set.
        auto& dialog = menu[3]["children"];
        dialog.push_back(Button("Yes", {-150, 0}));
        dialog.push_back(Button("No", {150, 0}));
        dialog.back()["id"] = "no";
        for (auto& root : BuildScene({{"objects", doc}}, "fixture", *engine)) engine->Attach(std::move(root));
        Frame();
    }
    void TearDown() override {
        engine.reset();
        Gamepads::Get().Clear();
    }
    // Time moves only here, 0.02 s a frame, so n frames are n / 50 seconds whatever the real speed
    // of the test.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    // Takes two frames: one with the key down, one with it up, so that the same key can be pressed
    // anew by the next call. The parameter is written sky::Key because this method hides the
    // enum's name inside the class; Key::Up still works, as a name before :: is looked up among
    // types and namespaces.
    void Key(sky::Key k) {
        engine->GetInput().QueueKey(k, true);
        Frame();
        engine->GetInput().QueueKey(k, false);
        Frame();
    }
    // Acts on pad 1, which the tests connect under that id beforehand. As with Key(), the second
    // frame lets the release be seen.
    void Pad(GamepadButton b) {
        Gamepads::Get().SetButton(1, b, true);
        Frame();
        Gamepads::Get().SetButton(1, b, false);
        Frame();
    }
    Object* Find(const std::string& path) { return engine->Find(path); }
    // Gives the same empty text when no group has the keys and when the group has nothing
    // highlighted.
    std::string Selected() {
        NavigationGroup* g = navigation->Current();
        return g && g->Selected() ? g->Selected()->Name() : "";
    }
    // Visits inactive objects too (the last argument), since a hidden screen could not be found
    // otherwise. Every object with the name is switched, so screen names in the fixture must stay
    // unique.
    void Show(const std::string& name, bool shown = true) {
        engine->ActiveScene().ForEachObject(
            [&](Object& o) {
                if (o.Name() == name) o.SetActive(shown);
            },
            true);
    }
    // Shown, and left until it takes the keys.
    void ShowMenu() {
        Show("Menu");
        Settle();
    }
    // The cast drops any fraction of a frame, and the extra frame makes up for it: a settle time
    // of 0.5 s would give 25 + 1 = 26 frames.
    void Settle() { Frame(int(NavigationGroup::kSettleSeconds / 0.02) + 1); }

    std::unique_ptr<Engine> engine;
    NavigationSystem* navigation = nullptr;
};

// Y grows upwards here. From Volume at (0, -250), C and D at (-150, 0) and (150, 0) are equally
// far, and the expected C is the earlier one in the scene. Where nothing lies in a direction the
// highlight stays: Right on D, Down on Switch, with no wrapping round.
TEST_F(NavigationTest, ArrowsMoveToTheNearestControlInThatDirection) {
    ShowMenu();
    ASSERT_EQ(navigation->Current()->GetObject().Name(), "Menu") << "the higher priority has the keys";
    struct Step {
        sky::Key key;
        const char* expected;
    };
    // The first control in scene order starts; the excluded one right of D and the hidden one
    // under it are never chosen.
    const Step steps[] = {{Key::Unknown, "Volume"}, {Key::Up, "C"},        {Key::Up, "A"},
                          {Key::Right, "B"},        {Key::Down, "D"},      {Key::Right, "D"},
                          {Key::Down, "Volume"},    {Key::Down, "Switch"}, {Key::Down, "Switch"},
                          {Key::Up, "Volume"},      {Key::Up, "C"},        {Key::Up, "A"},
                          {Key::Up, "Back"}};
    for (const Step& s : steps) {
        // Unknown marks the first step, which checks the starting highlight without pressing
        // anything.
        if (s.key != Key::Unknown) Key(s.key);
        EXPECT_EQ(Selected(), s.expected) << "after " << KeyName(s.key);
    }
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(NavigationTest, EnterTapsASliderTakesLeftAndRightAndPadsWorkToo) {
    ShowMenu();
    Key(Key::Down);  // Volume -> Switch
    Key(Key::Enter);
    EXPECT_EQ(gCalls, std::vector<std::string>{"Switch"});
    EXPECT_TRUE(Find("/Menu/Switch")->GetComponent<Toggle>()->IsOn());
    Key(Key::Up);
    auto* volume = Find("/Menu/Volume")->GetComponent<Slider>();
    Key(Key::Left);
    Key(Key::Left);
    // Each press is worth 10 on the 0 to 100 range: 50, 40, 30.
    EXPECT_FLOAT_EQ(volume->Value(), 30);
    EXPECT_EQ(Selected(), "Volume") << "left and right turn the slider";
    Key(Key::Enter);
    // A tap at the slider's middle would have set it to 50.
    EXPECT_FLOAT_EQ(volume->Value(), 30) << "Enter does not set a slider from its middle";

    Gamepads::Get().Connect(1, "pad");
    Pad(GamepadButton::DpadRight);
    EXPECT_FLOAT_EQ(volume->Value(), 40);
    // Up from Volume goes to C and then A, so the A button below taps the control that is also
    // named A.
    Pad(GamepadButton::DpadUp);
    Pad(GamepadButton::DpadUp);
    Pad(GamepadButton::A);
    EXPECT_EQ(gCalls.back(), "A");
    Pad(GamepadButton::B);
    EXPECT_EQ(gCalls.back(), "Back");
}

TEST_F(NavigationTest, HeldDirectionRepeats) {
    ShowMenu();
    Key(Key::Up);
    Key(Key::Up);  // A
    Gamepads::Get().Connect(1, "pad");
    // The stick held down: one move at once, the next after a pause, then quicker ones.
    Gamepads::Get().SetAxis(1, GamepadAxis::LeftY, 0.9f);
    Frame();
    EXPECT_EQ(Selected(), "C");
    // The first move came in the frame before, so this is 0.2 s after it and too early for a
    // repeat.
    Frame(10);  // 0.2 s
    EXPECT_EQ(Selected(), "C");
    Frame(15);  // 0.5 s in all
    EXPECT_EQ(Selected(), "Volume");
    // 0.64 s after the first move; exactly one more repeat has to fall within these 7 frames.
    Frame(7);
    EXPECT_EQ(Selected(), "Switch");
    Gamepads::Get().SetAxis(1, GamepadAxis::LeftY, 0.2f);  // back within the dead zone
    Frame();
    // The stick's return to 0.2 ended the hold, so the opposite push moves in its very first frame
    // instead of waiting for a repeat.
    Gamepads::Get().SetAxis(1, GamepadAxis::LeftY, -0.9f);
    Frame();
    EXPECT_EQ(Selected(), "Volume");
}

TEST_F(NavigationTest, BackGoesToTheTopScreenAndIsTakenFromTheFrame) {
    // In flight only Escape and Start reach the pause button: B is the helicopter's.
    Gamepads::Get().Connect(1, "pad");
    Pad(GamepadButton::B);
    Pad(GamepadButton::A);
    Key(Key::Enter);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Selected(), "") << "no highlight in flight";
    Key(Key::Escape);
    Pad(GamepadButton::Start);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Pause", "Pause"}));

    ShowMenu();
    gCalls.clear();
    engine->ActiveScene().ForEachObject(
        [](Object& o) {
            if (o.Name() == "Dialog") o.SetActive(true);
        },
        true);
    Frame();
    EXPECT_EQ(Selected(), "Yes") << "the dialog, with the highest priority, has the keys";
    Key(Key::Escape);  // at once: going back does not wait
    // The exact list also rules out "Back" from the menu underneath and "escape seen" from the
    // probe.
    EXPECT_EQ(gCalls, std::vector<std::string>{"No"}) << "and its back button, once; nobody else saw Escape";
}

TEST_F(NavigationTest, AScreenJustShownWaitsAndIgnoresWhatWasHeldBeforeIt) {
    Gamepads::Get().Connect(1, "pad");
    // Fire held on the pad in flight (A) and the stick pushed down as the screen comes.
    Gamepads::Get().SetButton(1, GamepadButton::A, true);
    Gamepads::Get().SetAxis(1, GamepadAxis::LeftY, 0.9f);
    Frame();
    Show("Menu");
    Frame();
    Gamepads::Get().SetButton(1, GamepadButton::A, false);
    Frame(3);
    Key(Key::Space);  // tapped again a moment later
    Pad(GamepadButton::A);
    Key(Key::Enter);
    EXPECT_TRUE(gCalls.empty()) << "nothing is pressed in the first half second";
    // Ten frames (0.2 s) have passed since the menu was shown; these 25 bring it to 0.7 s, past
    // the waiting time. The stick is still at 0.9 all along.
    Frame(25);
    EXPECT_EQ(Selected(), "Volume") << "the stick held since before does not move the highlight";
    Gamepads::Get().SetAxis(1, GamepadAxis::LeftY, 0);
    Frame();
    Key(Key::Enter);
    Key(Key::Down);
    Key(Key::Enter);
    EXPECT_EQ(gCalls, std::vector<std::string>{"Switch"}) << "once settled, keys work; Enter leaves a slider";
}

TEST_F(NavigationTest, LeavingAScreenItOpenedPutsTheHighlightBackOnTheOpener) {
    ShowMenu();
    Key(Key::Up);
    Key(Key::Up);
    Key(Key::Right);
    ASSERT_EQ(Selected(), "B");
    // B opens a screen that takes the menu's place, as the options do.
    Show("Menu", false);
    // No frame runs between hiding the menu and showing this screen, so the navigation sees one
    // take the other's place.
    Show("Other");
    Settle();
    EXPECT_EQ(Selected(), "Ok");
    Show("Other", false);
    Show("Menu");
    Frame();
    EXPECT_EQ(Selected(), "B") << "back on the control that opened it";
    // Hidden and shown again on its own, it starts afresh.
    Show("Menu", false);
    // This frame passes with the menu gone and no other screen in its place, which is what makes
    // the next showing a fresh start.
    Frame();
    ShowMenu();
    EXPECT_EQ(Selected(), "Volume");
}

// The helper sets the highlight itself before each press, so the checks do not depend on one
// another's end position.
TEST_F(NavigationTest, ControlsReachedLastAreTakenOnlyWhenNothingElseLiesThatWay) {
    ShowMenu();
    auto* group = Find("/Menu")->GetComponent<NavigationGroup>();
    const auto walk = [&](const char* from, sky::Key key) {
        group->Select(Find(std::string("/Menu/") + from));
        Key(key);
        return Selected();
    };
    EXPECT_EQ(walk("Switch", Key::Up), "Volume") << "in line";
    EXPECT_EQ(walk("C", Key::Down), "Volume");
    group->reachedLast = {Handle<Object>(Find("/Menu/Volume"))};
    EXPECT_EQ(walk("Switch", Key::Up), "C") << "the grid also lies that way";
    EXPECT_EQ(walk("C", Key::Down), "Switch");
    // Replaces the list, so Volume counts as an ordinary control again.
    group->reachedLast = {Handle<Object>(Find("/Menu/Switch"))};
    EXPECT_EQ(walk("Volume", Key::Down), "Switch") << "nothing else lies that way";
}

// One press leaves exactly one "escape seen". "Pause" is missing from the list, so the key does
// not fall through to the Hud group's back button either.
TEST_F(NavigationTest, AGroupWithoutBackButtonLeavesEscapeToOthers) {
    ShowMenu();
    Find("/Menu")->GetComponent<NavigationGroup>()->backButton = {};
    Key(Key::Escape);
    EXPECT_EQ(gCalls, std::vector<std::string>{"escape seen"});
}

}  // namespace
}  // namespace sky
