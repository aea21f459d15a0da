// The player's controls: bindings with their defaults, refusals and the settings store; pad
// events queued as a device's arrive; the HUD's equipment buttons on their keys and pad buttons
// with a hint for the device in use; the touch controls that fade while keys or a pad fly; and
// the options screen's Controls page on the shipped main menu with the keyboard alone and with
// a pad alone.

#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "helicopter/ControlBindings.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/HeliInput.h"
#include "hud/ConfirmKeyLabel.h"
#include "hud/ControlNames.h"
#include "hud/GamePlayUiManager.h"
#include "hud/TouchControlsFade.h"
#include "input/Gamepads.h"
#include "input/InputDevice.h"
#include "menu/ControlsPage.h"
#include "menu/OptionsScreen.h"
#include "menu_fixture.h"
#include "missions/ButtonKey.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Navigation.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"

namespace skylift::test {
namespace {

using sky::GamepadAxis;
using sky::GamepadButton;
using sky::Key;
using sky::PadEvent;

constexpr int kPad = 5;

// Headless, as the game runs: the pads' frames begin before the input is read.
class Controls : public MenuFixture {
protected:
    Controls() : MenuFixture(kShippedAssets) {}
    void SetUp() override {
        MenuFixture::SetUp();
        sky::AddGamepadFrames(*engine);
        sky::AddInputDeviceTracking(*engine);
        navigation = sky::AddNavigation(*engine);
        sky::ResetLastInputDevice();
        sky::Gamepads::Get().Connect(kPad, "pad");
    }
    void TearDown() override {
        sky::Gamepads::Get().Clear();
        sky::ResetLastInputDevice();
        MenuFixture::TearDown();
    }
    void Button(GamepadButton b, bool down) {
        sky::Gamepads::Get().Queue(
            {down ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp, kPad, int(b), 0});
    }
    void Pad(GamepadButton b) {
        Button(b, true);
        Frames(1);
        Button(b, false);
        Frames(1);
    }
    std::string Message() const { return engine->FindComponent<ControlsPage>()->message->text; }
    std::string CellText(const std::string& cell) const {
        return Obj(cell)->GetComponentInChildren<sky::Text>(true)->text;
    }
    /// Moves the highlight to a control of the current screen with the arrow keys (or the D-pad),
    /// as a player does: along the longer way first, along the other when that one is blocked.
    void Reach(const std::string& name, bool pad) {
        for (int i = 0; i < 30 && Selected() != name; ++i) {
            sky::NavigationGroup* g = navigation->Current();
            ASSERT_TRUE(g && g->Selected());
            const std::string before = Selected();
            const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
            const sky::Vec2 d = sky::RectTransform::RectOf(*Obj(name), scaling).Center() -
                                sky::RectTransform::RectOf(*g->Selected(), scaling).Center();
            const bool slider = g->Selected()->GetComponent<sky::Slider>() != nullptr;
            for (bool vertical :
                 {slider || std::abs(d.y) > std::abs(d.x), !(slider || std::abs(d.y) > std::abs(d.x))}) {
                if (vertical && std::abs(d.y) < 1) continue;
                if (!vertical && (std::abs(d.x) < 1 || slider)) continue;
                if (pad)
                    Pad(vertical ? (d.y > 0 ? GamepadButton::DpadUp : GamepadButton::DpadDown)
                                 : (d.x > 0 ? GamepadButton::DpadRight : GamepadButton::DpadLeft));
                else
                    Key(vertical ? (d.y > 0 ? Key::Up : Key::Down) : (d.x > 0 ? Key::Right : Key::Left));
                if (Selected() != before) break;
            }
        }
        ASSERT_EQ(Selected(), name);
    }
    void OpenControlsPage(bool pad) {
        Open();
        Settle();
        Reach("OptionsButton", pad);
        pad ? Pad(GamepadButton::A) : Key(Key::Enter);
        Settle();
        ASSERT_EQ(Selected(), "Low");
        Reach("ControlsButton", pad);
        pad ? Pad(GamepadButton::A) : Key(Key::Enter);
        Settle();
        ASSERT_TRUE(Shown("ControlsPanel"));
    }
};

TEST(ControlBindingsNames, EveryActionAndPadInputHasItsNames) {
    for (size_t i = 0; i < size_t(ControlAction::Count); ++i) {
        const auto a = ControlAction(i);
        EXPECT_EQ(ActionFromName(ActionInfo(a).id), a);
    }
    EXPECT_EQ(ActionFromName("ladder"), ControlAction::Ladder);
    EXPECT_FALSE(ActionFromName("Jump"));
    for (size_t i = 1; i < size_t(PadControl::Count); ++i) {
        const auto p = PadControl(i);
        EXPECT_EQ(PadControlFromName(PadControlName(p)), p);
        EXPECT_FALSE(PadControlLabel(p).empty());
        EXPECT_TRUE(PadButtonOf(p).has_value() != PadTriggerOf(p).has_value()) << PadControlName(p);
    }
    EXPECT_EQ(KeyLabel(Key::LeftShift), "LEFT SHIFT");
    EXPECT_EQ(KeyLabel(Key::Space), "SPACE");
    EXPECT_EQ(KeyPhrase(Key::Space), "Space");
    EXPECT_EQ(KeyPhrase(Key::Up), "the Up arrow key");
    EXPECT_EQ(KeyPhrase(Key::L), "L");
    EXPECT_EQ(PadControlPhrase(PadControl::RightTrigger), "the right trigger");
}

TEST_F(Controls, BindingsAreRefusedWhenTakenOrKeptAndSavedWhenTheyAreNot) {
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::L);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Fire), PadControl::A);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Forward), PadControl::None) << "the left stick flies";

    struct Case {
        const char* what;
        ControlAction action;
        sky::Key key;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"another action's key", ControlAction::Ladder, Key::W, false,
         "W is already CLIMB: pick another key, or change CLIMB first."},
        {"a key the game keeps", ControlAction::Fire, Key::Escape, false,
         "ESCAPE is kept for the game itself: pick another key."},
        {"F12 too", ControlAction::Fire, Key::F12, false,
         "F12 is kept for the game itself: pick another key."},
        {"the key it has", ControlAction::Ladder, Key::L, true, ""},
        {"a free key", ControlAction::Ladder, Key::K, true, ""},
        {"the freed key, for another action", ControlAction::Map, Key::L, true, ""},
    };
    for (const Case& c : cases) {
        const auto outcome = ControlBindings::BindKey(c.action, c.key);
        EXPECT_EQ(outcome.ok, c.ok) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
    }
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::K);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Map), Key::L);
    EXPECT_FALSE(ControlBindings::BindPad(ControlAction::Magnet, PadControl::A).ok) << "FIRE has A";
    EXPECT_FALSE(ControlBindings::BindPad(ControlAction::Forward, PadControl::Y).ok)
        << "no pad input for the stick";
    EXPECT_TRUE(ControlBindings::BindPad(ControlAction::Magnet, PadControl::DpadDown).ok);
    EXPECT_EQ(StringOnDisk("Controls.Key.Ladder"), "K") << "saved at once";
    EXPECT_EQ(StringOnDisk("Controls.Pad.Magnet"), "DpadDown");

    // The choices are the player's settings: a progress reset keeps them; the defaults do not.
    OptionsScreen::ResetProgress();
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::K);
    ControlBindings::ResetDefaults();
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::L);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Magnet), PadControl::B);
    EXPECT_EQ(StringOnDisk("Controls.Key.Ladder"), "");
}

TEST_F(Controls, StoredBindingsThatCannotBeUsedGiveWayToTheDefaults) {
    store().SetString("Controls.Key.Fire", "Banana");
    store().SetString("Controls.Key.Water", "W");  // CLIMB's, as an edited file might say
    store().SetString("Controls.Pad.Ladder", "Start");
    store().SetString("Controls.Key.Magnet", "Escape");
    EXPECT_EQ(ControlBindings::Key(ControlAction::Fire), Key::Space);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Climb), Key::W);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Water), Key::R);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Ladder), PadControl::X);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Magnet), Key::M);
}

TEST_F(Controls, PadEventsQueuedBetweenFramesArriveAsTheDevicesDo) {
    auto& pads = sky::Gamepads::Get();
    pads.Queue({PadEvent::Kind::Axis, kPad, int(GamepadAxis::RightTrigger), sky::kPadAxisMax});
    pads.Queue({PadEvent::Kind::ButtonDown, kPad, int(GamepadButton::X), 0});
    pads.Queue({PadEvent::Kind::Axis, kPad, int(GamepadAxis::LeftY), -sky::kPadAxisMax / 2});
    pads.Queue({PadEvent::Kind::Axis, 99, int(GamepadAxis::LeftX), 100});          // no such pad
    pads.Queue({PadEvent::Kind::ButtonDown, kPad, int(GamepadButton::Count), 0});  // no such button
    EXPECT_FALSE(pads.Find(kPad)->Held(GamepadButton::X)) << "nothing before the next frame";
    Frames(1);
    const sky::GamepadState& pad = *pads.Find(kPad);
    EXPECT_FLOAT_EQ(pad.Axis(GamepadAxis::RightTrigger), 1);
    EXPECT_TRUE(ControlBindings::Held(ControlAction::Climb)) << "the right trigger climbs";
    EXPECT_TRUE(ControlBindings::Pressed(ControlAction::Ladder));
    EXPECT_NEAR(heliinput::StickFromDevices().y,
                (0.5f - heliinput::kStickDeadZone) / (1 - heliinput::kStickDeadZone), 1e-3f)
        << "forward, past the dead zone spread over the range";
    EXPECT_EQ(sky::LastInputDevice(), sky::InputDevice::Controller);
    Frames(1);
    EXPECT_TRUE(ControlBindings::Held(ControlAction::Ladder));
    EXPECT_FALSE(ControlBindings::Pressed(ControlAction::Ladder)) << "pressed only in the frame it went down";
    // A press and a release between two frames leave the button up, as a quick tap on a pad does.
    Button(GamepadButton::Y, true);
    Button(GamepadButton::Y, false);
    Frames(1);
    EXPECT_FALSE(ControlBindings::Held(ControlAction::Water));
}

TEST_F(Controls, EquipmentButtonsAnswerTheirKeysAndPadButtonsAndNameThemForTheDeviceInUse) {
    engine->LoadSceneNow("Game");
    Frames(2);
    sky::Object* button = engine->CreateObject("LadderButton");
    auto* b = button->AddComponent<sky::Button>();
    int clicks = 0;
    b->onClick.AddListener([&](const sky::MethodArg&) { ++clicks; });
    auto* key = button->AddComponent<ButtonKey>();
    key->action = "Ladder";
    sky::Object* hint = engine->CreateObject("Hint");
    hint->GetTransform().SetParent(&button->GetTransform());
    key->hintObject = hint;
    key->hintText = hint->AddComponent<sky::Text>();
    Frames(1);
    EXPECT_EQ(key->hintText->text, "L");
    EXPECT_TRUE(hint->ActiveSelf());

    Key(Key::L);
    EXPECT_EQ(clicks, 1);
    Pad(GamepadButton::X);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(key->hintText->text, "X") << "the pad is in use now";
    sky::SetLastInputDevice(sky::InputDevice::Touch);
    Frames(1);
    EXPECT_FALSE(hint->ActiveSelf()) << "no hint on a touch screen";

    // A paused game takes no presses; two buttons of one action: the one shown last takes it.
    sky::SetTimeScale(0);
    Key(Key::L);
    sky::SetTimeScale(1);
    EXPECT_EQ(clicks, 2);
    sky::Object* other = engine->CreateObject("CloseButton");
    int otherClicks = 0;
    other->AddComponent<sky::Button>()->onClick.AddListener([&](const sky::MethodArg&) { ++otherClicks; });
    other->AddComponent<ButtonKey>()->action = "Ladder";
    Frames(1);
    Key(Key::L);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(Controls, TouchControlsFadeWhileKeysOrAPadFlyAndComeBackAtATouch) {
    sky::Object* stick = engine->CreateObject("Joystick");
    stick->AddComponent<TouchControlsFade>();
    auto* group = stick->GetComponent<sky::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 1) << "shown until a key or a pad is used";
    Key(Key::W);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    engine->GetInput().QueuePointer({1, sky::PointerPhase::Down, {100, 900}});
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    Pad(GamepadButton::A);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    engine->GetInput().QueuePointer({0, sky::PointerPhase::Down, {100, 900}});  // the mouse
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // While a tutorial hint points at them they stay.
    sky::Object* hint = engine->CreateObject("Hint");
    stick->GetComponent<TouchControlsFade>()->showWhile = {sky::Handle<sky::Object>(hint)};
    Key(Key::W);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    hint->SetActive(false);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(Controls, TheRightStickLooksAroundAndLetGoTheViewSwingsBack) {
    store().SetInt("TutorialOver", 1);
    engine->LoadSceneNow("Game");
    Frames(3);
    auto* look = engine->FindComponent<FirstPersonCam>();
    ASSERT_NE(look, nullptr);
    auto& pads = sky::Gamepads::Get();
    pads.Queue({PadEvent::Kind::Axis, kPad, int(GamepadAxis::RightX), sky::kPadAxisMax});
    Frames(30);
    EXPECT_TRUE(look->isDragging);
    EXPECT_GT(look->yaw, 30) << "about 120 degrees a second";
    pads.Queue({PadEvent::Kind::Axis, kPad, int(GamepadAxis::RightX), 3000});  // inside the dead zone
    Frames(1);
    EXPECT_FALSE(look->isDragging);
    EXPECT_EQ(look->yaw, 0);
}

TEST_F(Controls, ControlNamesFollowTheBindings) {
    EXPECT_EQ(ExpandControls("Press {ladder} to lower the ladder.", sky::InputDevice::KeyboardMouse),
              "Press L to lower the ladder.");
    EXPECT_EQ(ExpandControls("{fire} fires.", sky::InputDevice::Controller), "The A button fires.");
    EXPECT_EQ(ExpandControls("Open the map with {map}.", sky::InputDevice::Touch),
              "Open the map with the minimap.");
    ASSERT_TRUE(ControlBindings::BindKey(ControlAction::Ladder, Key::K).ok);
    ASSERT_TRUE(ControlBindings::BindKey(ControlAction::TurnLeft, Key::J).ok);
    EXPECT_EQ(ExpandControls("Press {ladder}.", sky::InputDevice::KeyboardMouse), "Press K.");
    EXPECT_EQ(ExpandControls("{turn}.", sky::InputDevice::KeyboardMouse), "Press J or the Right arrow key.");
}

TEST_F(Controls, TheControlsPageRebindsWithTheKeyboardAlone) {
    OpenControlsPage(false);
    EXPECT_EQ(Selected(), "ClimbKey");
    Reach("LadderKey", false);
    Key(Key::Enter);
    EXPECT_EQ(CellText("LadderKey"), "PRESS A KEY");
    Key(Key::W);
    EXPECT_EQ(Message(), "W is already CLIMB: pick another key, or change CLIMB first.");
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::L);
    Key(Key::Enter);
    Key(Key::K);
    EXPECT_EQ(Message(), "LADDER is now K.");
    EXPECT_EQ(CellText("LadderKey"), "K");
    EXPECT_EQ(StringOnDisk("Controls.Key.Ladder"), "K");
    // Escape while it waits keeps the key, and neither closes the page nor leaves the game.
    Key(Key::Enter);
    Key(Key::Escape);
    EXPECT_EQ(Message(), "LADDER stays as it was.");
    EXPECT_TRUE(Shown("ControlsPanel"));
    EXPECT_FALSE(engine->QuitRequested());
    // The arrow keys can be bound too: while a cell waits, they do not move the highlight.
    Reach("ForwardKey", false);
    Key(Key::Enter);
    Key(Key::I);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Forward), Key::I);
    EXPECT_EQ(Selected(), "ForwardKey");
    Reach("ResetControlsButton", false);
    Key(Key::Enter);
    EXPECT_EQ(ControlBindings::Key(ControlAction::Ladder), Key::L);
    EXPECT_EQ(CellText("ForwardKey"), "UP");
    // Escape leaves the page for the options, back on CONTROLS.
    Key(Key::Escape);
    EXPECT_FALSE(Shown("ControlsPanel"));
    EXPECT_TRUE(OptionsOpen());
    EXPECT_EQ(Selected(), "ControlsButton");
}

TEST_F(Controls, TheControlsPageRebindsWithAPadAlone) {
    OpenControlsPage(true);
    Reach("MagnetPad", true);
    Pad(GamepadButton::A);
    EXPECT_EQ(CellText("MagnetPad"), "PRESS A BUTTON");
    Pad(GamepadButton::A);
    EXPECT_EQ(Message(), "A is already FIRE: pick another button, or change FIRE first.");
    Pad(GamepadButton::A);
    Pad(GamepadButton::RightStick);
    EXPECT_EQ(Message(), "MAGNET is now RS.");
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Magnet), PadControl::RightStick);
    // B is free now and may be bound while a cell waits; Start keeps what is there.
    Reach("LadderPad", true);
    Pad(GamepadButton::A);
    Pad(GamepadButton::B);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Ladder), PadControl::B) << Message() << " " << Selected();
    Pad(GamepadButton::A);
    Pad(GamepadButton::Start);
    EXPECT_EQ(ControlBindings::Pad(ControlAction::Ladder), PadControl::B);
    EXPECT_TRUE(Shown("ControlsPanel"));
    Pad(GamepadButton::B);
    EXPECT_FALSE(Shown("ControlsPanel")) << "B goes back when nothing waits";
}

// Space fires in flight and also takes the highlighted button of a screen: tapped as the success
// screen opens, it must not press CONTINUE before the player has seen the stars.
TEST_F(Controls, SpaceTappedAsTheSuccessScreenOpensDoesNotContinue) {
    store().SetInt("TutorialOver", 1);
    engine->LoadSceneNow("Game");
    Frames(2);
    engine->FindComponent<LevelManager>()->StartLevel(9);
    Frames(1);
    ASSERT_TRUE(Shown("ObjectiveDialogue"));
    Key(Key::Space);
    EXPECT_TRUE(Shown("ObjectiveDialogue")) << "the briefing that just opened waits too";
    Settle();
    Key(Key::Enter);
    ASSERT_FALSE(Shown("ObjectiveDialogue"));
    Frames(10);

    const sky::Handle<GameManager> scene(GameManager::instance);
    engine->GetInput().QueueKey(Key::Space, true);
    GamePlayUiManager::instance->LevelFinish();
    Frames(1);
    engine->GetInput().QueueKey(Key::Space, false);
    for (int tap = 0; tap < 4; ++tap) {
        Frames(3);
        Key(Key::Space);
    }
    EXPECT_TRUE(Shown("FinishScreen"));
    EXPECT_TRUE(scene.Get()) << "CONTINUE was not pressed";
    EXPECT_EQ(Selected(), "GoButton");
    Settle();
    Key(Key::Enter);
    Frames(2);
    EXPECT_FALSE(scene.Get()) << "Enter continues once the screen has been seen";
}

// The end-of-level screens take Enter (or A) once they have been up 0.7 s, and never Space: the
// missile key mashed as the level ends, before or after the screen settles, presses neither
// CONTINUE nor RETRY, and neither does an early Enter.
TEST_F(Controls, TheEndScreensIgnoreSpaceAndEarlyEnter) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "Mission Complete" : "Mission Failed");
        store().SetInt("TutorialOver", 1);
        engine->LoadSceneNow("Game");
        Frames(2);
        engine->FindComponent<LevelManager>()->StartLevel(9);
        Frames(1);
        Settle();
        Key(Key::Enter);
        ASSERT_FALSE(Shown("ObjectiveDialogue"));
        Frames(10);

        const sky::Handle<GameManager> scene(GameManager::instance);
        const auto open = [&] { return scene.Get() && Shown("FinishScreen"); };
        if (won)
            GamePlayUiManager::instance->LevelFinish();
        else
            GamePlayUiManager::instance->GameOver();
        Frames(1);
        ASSERT_TRUE(open());
        EXPECT_EQ(Selected(), won ? "GoButton" : "RetryButton");
        Frames(26);
        Key(Key::Enter);  // 0.6 s after the screen opened
        EXPECT_TRUE(open()) << "Enter before the screen settled";
        Settle();
        for (int tap = 0; tap < 3; ++tap) Key(Key::Space);
        EXPECT_TRUE(open()) << "Space on a settled end screen";
        Key(Key::Enter);
        Frames(2);
        EXPECT_FALSE(open()) << "Enter takes the button";
    }
}

// GO, CONTINUE and RETRY name the key that takes them on the device in use.
TEST_F(Controls, ScreenButtonsNameTheirKeyForTheDeviceInUse) {
    struct Row {
        sky::InputDevice device;
        const char* go;
    };
    for (const Row& row : {Row{sky::InputDevice::KeyboardMouse, "GO! (ENTER)"},
                           Row{sky::InputDevice::Controller, "GO! (A)"}, Row{sky::InputDevice::Touch, "GO!"}})
        EXPECT_EQ(ConfirmKeyLabel::ForDevice("GO!", row.device), row.go);

    store().SetInt("TutorialOver", 1);
    engine->LoadSceneNow("Game");
    Frames(2);
    engine->FindComponent<LevelManager>()->StartLevel(3);
    Frames(1);
    const auto goText = [] {
        auto* label =
            GamePlayUiManager::instance->ObjectiveDialogue->GetComponentInChildren<ConfirmKeyLabel>();
        return label && label->text.Get() ? label->text->text : std::string("(no label)");
    };
    Key(Key::Down);
    EXPECT_EQ(goText(), "GO! (ENTER)");
    Pad(GamepadButton::DpadDown);
    EXPECT_EQ(goText(), "GO! (A)");
    EXPECT_TRUE(Shown("ObjectiveDialogue"));
}

// The GET READY cover that follows GO shows for half a second; a click meanwhile still reaches
// the HUD under it.
TEST_F(Controls, TheFirstClickAfterGoReachesTheHud) {
    store().SetInt("TutorialOver", 1);
    engine->LoadSceneNow("Game");
    Frames(2);
    engine->FindComponent<LevelManager>()->StartLevel(3);
    Frames(1);
    Tap("GoButton");
    ASSERT_FALSE(Shown("ObjectiveDialogue"));
    ASSERT_TRUE(Shown("FadeIn")) << "the cover is up";
    Tap("PauseButton");
    EXPECT_TRUE(Shown("PauseScreen"));
}

}  // namespace
}  // namespace skylift::test
