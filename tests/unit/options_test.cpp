// The options screen and keyboard navigation on the shipped scenes: a keyboard-only input
// script reaches every control of the menu, the hangar and the options screen and changes the
// options; the values survive a restart; resetting the progress asks first and keeps the
// settings; in the game scene Escape pauses, the pause screen opens the options, and what they
// change takes effect in flight.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "flow/GameData.h"
#include "flow/LevelManager.h"
#include "helicopter/AudioManager.h"
#include "hud/GamePlayUiManager.h"
#include "input/Gamepads.h"
#include "loop/FramePacing.h"
#include "loop/InputScript.h"
#include "menu/OptionsScreen.h"
#include "menu_fixture.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "ui/Image.h"
#include "ui/Navigation.h"
#include "ui/Slider.h"

namespace skylift::test {
namespace {

// Frames the keyboard script needs, with the time each screen takes before it answers.
constexpr int kScriptFrames = 445;

class OptionsTest : public MenuFixture {
protected:
    OptionsTest() : MenuFixture(kShippedAssets) {}
    void SetUp() override {
        MenuFixture::SetUp();
        AddSystems();
    }
    void AddSystems() {
        navigation = sky::AddNavigation(*engine);
        sky::AddAudio(*engine, true);
    }
    void Restart() {
        engine.reset();
        store().Close();
        ASSERT_TRUE(store().Open(dataDir));
        StartEngine(kShippedAssets);
        AddSystems();
        Open();
    }

    /// Plays a script file frame by frame; returns every control the highlight was on, and
    /// fills `offered` with every control a screen had to offer meanwhile (by screen).
    std::set<std::string> Play(const std::string& file,
                               std::map<std::string, std::set<std::string>>* offered) {
        std::ifstream in(std::string(SKY_TEST_SCENES) + "/input/" + file);
        std::stringstream text;
        text << in.rdbuf();
        sky::InputScript script;
        std::string error;
        EXPECT_TRUE(script.Parse(text.str(), &error)) << error;
        std::set<std::string> visited;
        for (int frame = 0; frame < kScriptFrames; ++frame) {
            script.BeforeFrame(engine->GetInput());
            engine->RunFrame(0.02);
            if (sky::NavigationGroup* g = navigation->Current()) {
                for (sky::Object* c : g->Controls()) (*offered)[g->GetObject().Name()].insert(c->Name());
                if (sky::Object* s = g->Selected()) visited.insert(s->Name());
            }
            EXPECT_FALSE(engine->QuitRequested()) << "frame " << frame;
        }
        return visited;
    }

    float SliderValue(const std::string& name) const {
        return Obj(name)->GetComponent<sky::Slider>()->Value();
    }
    void Pad(sky::GamepadButton button) {
        sky::Gamepads::Get().SetButton(1, button, true);
        Frames(1);
        sky::Gamepads::Get().SetButton(1, button, false);
        Frames(1);
    }
};

TEST_F(OptionsTest, KeyboardAloneReachesEveryControlAndTheOptionsSurviveARestart) {
    store().SetInt("Coins", 7);
    Open();
    std::map<std::string, std::set<std::string>> offered;
    const std::set<std::string> visited = Play("menus_keyboard.txt", &offered);

    // Each screen offered what a player sees there, and the highlight went to all of it.
    const std::map<std::string, std::set<std::string>> screens = {
        {"MainCanvas",
         {"PlayButton", "HangarButton", "MoreGamesButton", "OptionsButton", "SoundToggle", "ControlsToggle"}},
        {"StoreCanvas", {"StoreBackButton", "PreviousButton", "NextButton", "UnlockButton"}},
        {"Panel",
         {"Low", "Medium", "High", "FrameRateButton", "FullscreenToggle", "EngineVolumeSlider",
          "EffectsVolumeSlider", "MusicVolumeSlider", "MuteToggle", "LeftHandToggle", "ResetProgressButton",
          "ControlsButton", "OptionsBackButton"}},
        {"ConfirmReset", {"CancelButton", "ConfirmButton"}},
    };
    EXPECT_EQ(offered, screens);
    for (const auto& [screen, controls] : offered)
        for (const std::string& c : controls)
            EXPECT_TRUE(visited.count(c)) << screen << ": " << c << " never highlighted";

    // What the keys did.
    EXPECT_TRUE(Shown("MainCanvas"));
    EXPECT_FALSE(Shown("StoreView"));
    EXPECT_FALSE(OptionsOpen());
    const std::map<std::string, int> expected = {
        {"Sounds", 0},         {"GraphicsQuality", 2}, {"Fullscreen", 1},      {"EngineVolume", 90},
        {"EffectsVolume", 80}, {"LeftHandMode", 0},    {"FrameRateLimit", 30}, {"MusicVolume", 80}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(store().GetInt(key), value) << key;
        EXPECT_EQ(OnDisk(key), value) << key << " on disk";
    }
    EXPECT_EQ(OnDisk("Coins"), 7) << "the cancelled reset kept the progress";
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::Hard);
    EXPECT_EQ(sky::CurrentGraphicsQuality(), sky::GraphicsQuality::High) << "the renderer's, in the menu too";
    EXPECT_FALSE(IsOn("ControlsToggle")) << "the menu's own switch shows the new layout";

    Restart();
    EXPECT_FLOAT_EQ(sky::AudioSystem::Instance()->GroupVolume("engine"), 0.9f);
    EXPECT_FLOAT_EQ(sky::AudioSystem::Instance()->GroupVolume("effects"), 0.8f);
    EXPECT_FLOAT_EQ(sky::AudioSystem::Instance()->GroupVolume("music"), 0.8f);
    EXPECT_FALSE(sky::AudioSystem::Instance()->Muted());
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::Hard);
    Tap("OptionsButton");
    ASSERT_TRUE(OptionsOpen());
    EXPECT_TRUE(IsOn("FullscreenToggle"));
    EXPECT_FALSE(IsOn("MuteToggle"));
    EXPECT_FALSE(IsOn("LeftHandToggle"));
    EXPECT_FLOAT_EQ(SliderValue("EngineVolumeSlider"), 90);
    EXPECT_FLOAT_EQ(SliderValue("EffectsVolumeSlider"), 80);
    EXPECT_FLOAT_EQ(SliderValue("MusicVolumeSlider"), 80);
    EXPECT_EQ(TextOf("EngineVolumeSliderValue"), "90%");
    EXPECT_EQ(TextOf("MusicVolumeSliderValue"), "80%");
    EXPECT_EQ(TextOf("FrameRateValue"), "30 FPS");
    EXPECT_EQ(sky::FrameRateLimit(), 30);
}

// The menus' theme plays at the saved music volume (70% until one is chosen); the menu's own
// sound switch silences it at once, not only from the next scene on.
TEST_F(OptionsTest, MenuMusicPlaysAtItsVolumeAndTheMenusSwitchMutesAtOnce) {
    Open();
    sky::AudioSystem& audio = *sky::AudioSystem::Instance();
    const sky::AudioSource* music = Obj("Music")->GetComponent<sky::AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_EQ(music->group, "music");
    EXPECT_FLOAT_EQ(audio.GroupVolume("music"), OptionsScreen::kDefaultMusicVolume / 100.0f);
    EXPECT_FALSE(audio.Muted());
    Tap("SoundToggle");
    ASSERT_TRUE(IsOn("SoundToggle"));
    EXPECT_TRUE(audio.Muted()) << "silent at once";
    EXPECT_TRUE(music->IsPlaying()) << "muted, not stopped";
    Tap("SoundToggle");
    EXPECT_FALSE(audio.Muted());
}

// A stray Down and Enter from PLAY must not flip a setting, and leaving the options or the hangar
// puts the highlight back on the button that opened them.
TEST_F(OptionsTest, MenuSwitchesComeLastAndScreensGiveTheHighlightBack) {
    Open();
    Settle();
    ASSERT_EQ(Selected(), "PlayButton");
    Key(sky::Key::Down);
    EXPECT_EQ(Selected(), "PlayButton") << "nothing below PLAY but the switches";
    Key(sky::Key::Left);
    EXPECT_EQ(Selected(), "ControlsToggle") << "the switches are reached across";
    Key(sky::Key::Right);
    Key(sky::Key::Up);
    ASSERT_EQ(Selected(), "HangarButton");
    Key(sky::Key::Enter);
    ASSERT_TRUE(Shown("StoreView"));
    Settle();
    Key(sky::Key::Escape);
    ASSERT_FALSE(Shown("StoreView"));
    EXPECT_EQ(Selected(), "HangarButton");
    Settle();
    Key(sky::Key::Up);
    ASSERT_EQ(Selected(), "OptionsButton");
    Key(sky::Key::Enter);
    ASSERT_TRUE(OptionsOpen());
    Settle();
    Key(sky::Key::Escape);
    ASSERT_FALSE(OptionsOpen());
    EXPECT_EQ(Selected(), "OptionsButton");
    EXPECT_FALSE(engine->QuitRequested());
}

TEST_F(OptionsTest, ResetProgressAsksAndKeepsTheSettings) {
    const std::map<std::string, int> progress = {
        {"Coins", 50}, {"LevelsStar3", 3}, {"Wasp", 1}, {"TutorialOver", 1}};
    const std::map<std::string, int> settings = {{"Sounds", 1},           {"LeftHandMode", 0},
                                                 {"EngineVolume", 40},    {"GraphicsQuality", 0},
                                                 {"FrameRateLimit", 120}, {"MusicVolume", 20}};
    for (const auto& [k, v] : progress) store().SetInt(k, v);
    for (const auto& [k, v] : settings) store().SetInt(k, v);
    store().SetString("SelectedHelicopter", "Wasp");
    store().Flush();
    Open();
    EXPECT_EQ(TextOf("Total"), "50");
    EXPECT_TRUE(sky::AudioSystem::Instance()->Muted()) << "the saved mute holds in the menu";

    Tap("OptionsButton");
    Tap("ResetProgressButton");
    EXPECT_TRUE(Shown("ConfirmReset"));
    EXPECT_EQ(store().GetInt("Coins"), 50) << "nothing is lost before the answer";
    // Escape answers the question with "cancel" and leaves the options open.
    engine->GetInput().QueueKey(sky::Key::Escape, true);
    Frames(1);
    engine->GetInput().QueueKey(sky::Key::Escape, false);
    Frames(1);
    EXPECT_FALSE(Shown("ConfirmReset"));
    EXPECT_TRUE(OptionsOpen());
    EXPECT_FALSE(engine->QuitRequested());

    Tap("ResetProgressButton");
    Tap("ConfirmButton");
    Frames(2);  // the menu opens anew
    for (const auto& [k, v] : progress) EXPECT_FALSE(OnDisk(k).has_value() && *OnDisk(k) != 0) << k;
    EXPECT_EQ(StringOnDisk("SelectedHelicopter"), "");
    for (const auto& [k, v] : settings) EXPECT_EQ(OnDisk(k), v) << k;
    EXPECT_EQ(GameData::instance->totalCoins, 0);
    EXPECT_EQ(TextOf("Total"), "0");
    EXPECT_FALSE(OptionsOpen());
    EXPECT_TRUE(Shown("MainCanvas"));
}

TEST_F(OptionsTest, PauseScreenOpensTheOptionsAndTheyTakeEffectInFlight) {
    store().SetInt("TutorialOver", 1);
    engine->LoadSceneNow("Game");
    Frames(3);
    GamePlayUiManager& hud = *GamePlayUiManager::instance;
    const sky::Vec2 stick = hud.joyStickObject->anchoredPosition;

    Key(sky::Key::Escape);
    ASSERT_TRUE(Shown("PauseScreen")) << "Escape pauses";
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_EQ(Selected(), "ResumeButton");
    Settle();
    Key(sky::Key::Down);
    Key(sky::Key::Down);
    EXPECT_EQ(Selected(), "OptionsButton");
    Key(sky::Key::Enter);
    ASSERT_TRUE(OptionsOpen());
    EXPECT_FALSE(Shown("PauseScreen")) << "the options take the pause card's place";
    EXPECT_EQ(Selected(), "Low");
    Settle();

    // Mute and the left-hand layout act on the flight at once; the graphics on the HUD's control.
    hud.OnClickGraphicsHandle(1);
    Obj("MuteToggle")->GetComponent<sky::Toggle>()->SetIsOn(true);
    Obj("LeftHandToggle")->GetComponent<sky::Toggle>()->SetIsOn(false);
    Key(sky::Key::Right);
    Key(sky::Key::Right);
    Key(sky::Key::Enter);
    EXPECT_TRUE(AudioManager::instance->muteSounds);
    EXPECT_TRUE(sky::AudioSystem::Instance()->Muted());
    EXPECT_NE(hud.joyStickObject->anchoredPosition, stick) << "the joystick moved to the other side";
    EXPECT_EQ(TextOf("GraphicsText"), "Graphics: High");
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::Hard);

    // Escape closes the options, back on the pause screen; the next one resumes.
    Key(sky::Key::Escape);
    EXPECT_FALSE(OptionsOpen());
    EXPECT_TRUE(Shown("PauseScreen"));
    EXPECT_EQ(Selected(), "OptionsButton") << "back on the button that opened them";
    EXPECT_EQ(engine->TimeScale(), 0);
    Key(sky::Key::Escape);
    EXPECT_FALSE(Shown("PauseScreen"));
    EXPECT_EQ(engine->TimeScale(), 1);

    // A controller: Start pauses, B resumes; in flight B is the helicopter's and pauses nothing.
    sky::Gamepads::Get().Connect(1, "pad");
    Pad(sky::GamepadButton::B);
    EXPECT_FALSE(Shown("PauseScreen"));
    Pad(sky::GamepadButton::Start);
    EXPECT_TRUE(Shown("PauseScreen"));
    Settle();
    Pad(sky::GamepadButton::B);
    EXPECT_FALSE(Shown("PauseScreen"));
    sky::Gamepads::Get().Clear();

    Restart();
    sky::SetGraphicsQuality(sky::GraphicsQuality::Medium);
    engine->LoadSceneNow("Game");
    Frames(3);
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::Hard) << "the saved quality at the next start";
    EXPECT_EQ(sky::CurrentGraphicsQuality(), sky::GraphicsQuality::High);
    EXPECT_EQ(TextOf("GraphicsText"), "Graphics: High");
    EXPECT_TRUE(AudioManager::instance->muteSounds);
}

// The pause card's graphics buttons and the options screen set one setting: a choice on the
// pause card is kept, so the next level (a reload of the scene) and the options screen show it.
TEST_F(OptionsTest, ThePauseCardsGraphicsChoiceIsKept) {
    store().SetInt("TutorialOver", 1);
    store().SetInt(OptionsScreen::kGraphicsKey, 2);
    engine->LoadSceneNow("Game");
    Frames(3);
    ASSERT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::Hard);
    Key(sky::Key::Escape);
    ASSERT_TRUE(Shown("PauseScreen"));
    // The pause card's own Low (the name alone may find another), by its path.
    std::string path;
    for (const sky::Transform* t = &GamePlayUiManager::instance->graphicsButtons.at(0)->GetTransform(); t;
         t = t->Parent())
        path = "/" + t->GetObject().Name() + path;
    Tap(path);
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::None);
    EXPECT_EQ(store().GetInt(OptionsScreen::kGraphicsKey), 0);
    EXPECT_TRUE(store().LastFlushOk());

    GamePlayUiManager::instance->OnClickResumeButton();
    engine->LoadSceneNow("Game");
    Frames(3);
    EXPECT_EQ(sky::Light::Sun()->shadows, sky::ShadowMode::None) << "the next scene start keeps it";
    EXPECT_EQ(TextOf("GraphicsText"), "Graphics: Low");
    Key(sky::Key::Escape);
    Settle();
    Key(sky::Key::Down);
    Key(sky::Key::Down);
    Key(sky::Key::Enter);
    ASSERT_TRUE(OptionsOpen());
    const OptionsScreen& options = *engine->FindComponent<OptionsScreen>();
    ASSERT_EQ(options.graphicsButtons.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(options.graphicsButtons[i]->color == options.graphicsSelectedColor, i == 0)
            << "the options screen shows the choice made on the pause card: button " << i;
}

// From the menu to a won level and back with a controller's buttons alone (the flight between is
// the helicopter's own controller input; the level is started and won here in code).
TEST_F(OptionsTest, ControllerGoesFromTheMenuThroughALevelAndBack) {
    store().SetInt("TutorialOver", 1);
    Open();
    sky::Gamepads::Get().Connect(1, "pad");
    EXPECT_EQ(Selected(), "PlayButton");
    Settle();
    Pad(sky::GamepadButton::A);
    Frames(2);
    ASSERT_EQ(engine->ActiveScene().Name(), "Game");

    engine->FindComponent<LevelManager>()->StartLevel(1);
    Frames(1);
    ASSERT_TRUE(Shown("ObjectiveDialogue"));
    EXPECT_EQ(Selected(), "GoButton");
    Settle();
    Pad(sky::GamepadButton::A);
    EXPECT_FALSE(Shown("ObjectiveDialogue"));
    EXPECT_EQ(engine->TimeScale(), 1);

    // The success screen, as a won level opens it.
    GamePlayUiManager::instance->LevelFinish();
    Frames(1);
    ASSERT_TRUE(Shown("FinishScreen"));
    EXPECT_EQ(Selected(), "GoButton") << "CONTINUE first";
    Settle();
    Pad(sky::GamepadButton::DpadDown);
    EXPECT_EQ(Selected(), "MenuButton");
    Pad(sky::GamepadButton::A);
    Frames(2);
    EXPECT_EQ(engine->ActiveScene().Name(), "MainMenu");
    EXPECT_EQ(Selected(), "PlayButton");
    sky::Gamepads::Get().Clear();
}

}  // namespace
}  // namespace skylift::test
