/*
 * Lets the player change graphics, frame rate, window mode, sound and control layout, and wipe the
 * progress. The settings store is the shared state: a change handler writes its key first, then
 * passes the value on to the running system and updates what the screen displays. In the other
 * direction, the saved audio, frame rate and graphics are applied when a scene starts, and Refresh
 * fills the widgets before the panel appears. Most handlers flush at once, while volume changes
 * wait for Close.
 */
#include "menu/OptionsScreen.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameConstants.h"
#include "flow/GameData.h"
#include "helicopter/AudioManager.h"
#include "helicopter/ControlBindings.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "loop/FramePacing.h"
#include "menu/MainMenuUiManager.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "ui/Image.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#ifdef SKYLIFT_HAS_WINDOW
#include "render/Window.h"
#endif

namespace skylift {

SKY_REGISTER(OptionsScreen) {
    r.Field("panel", &OptionsScreen::panel);
    r.Field("hideWhileOpen", &OptionsScreen::hideWhileOpen);
    r.Field("graphicsButtons", &OptionsScreen::graphicsButtons);
    r.Field("graphicsSelectedColor", &OptionsScreen::graphicsSelectedColor);
    r.Field("graphicsIdleColor", &OptionsScreen::graphicsIdleColor);
    r.Field("frameRateText", &OptionsScreen::frameRateText);
    r.Field("fullscreenToggle", &OptionsScreen::fullscreenToggle);
    r.Field("muteToggle", &OptionsScreen::muteToggle);
    r.Field("leftHandToggle", &OptionsScreen::leftHandToggle);
    r.Field("engineVolumeSlider", &OptionsScreen::engineVolumeSlider);
    r.Field("effectsVolumeSlider", &OptionsScreen::effectsVolumeSlider);
    r.Field("musicVolumeSlider", &OptionsScreen::musicVolumeSlider);
    r.Field("engineVolumeText", &OptionsScreen::engineVolumeText);
    r.Field("effectsVolumeText", &OptionsScreen::effectsVolumeText);
    r.Field("musicVolumeText", &OptionsScreen::musicVolumeText);
    r.Field("confirmDialog", &OptionsScreen::confirmDialog);
    r.Method("Open", &OptionsScreen::Open);
    r.Method("Close", &OptionsScreen::Close);
    r.Method("OnClickGraphics", &OptionsScreen::OnClickGraphics);
    r.Method("OnClickFrameRate", &OptionsScreen::OnClickFrameRate);
    r.Method("OnToggleFullscreen", &OptionsScreen::OnToggleFullscreen);
    r.Method("OnToggleMute", &OptionsScreen::OnToggleMute);
    r.Method("OnToggleLeftHand", &OptionsScreen::OnToggleLeftHand);
    r.Method("OnEngineVolume", &OptionsScreen::OnEngineVolume);
    r.Method("OnEffectsVolume", &OptionsScreen::OnEffectsVolume);
    r.Method("OnMusicVolume", &OptionsScreen::OnMusicVolume);
    r.Method("OnClickResetProgress", &OptionsScreen::OnClickResetProgress);
    r.Method("OnClickConfirmReset", &OptionsScreen::OnClickConfirmReset);
    r.Method("OnClickCancelReset", &OptionsScreen::OnClickCancelReset);
}

namespace {

// SetVolume and ApplySavedAudio must address the same groups, or a saved volume would come back on
// other sounds than the ones the slider moved.
constexpr const char* kEngineGroup = "engine";
constexpr const char* kEffectsGroup = "effects";
constexpr const char* kMusicGroup = "music";

// Only a stored value is clamped: 130 reads as 100 and -5 as 0. A missing key gives `absent` as it
// stands, so callers pass a value already within 0..100.
int SavedVolume(const char* key, int absent = 100) {
    return Store().HasKey(key) ? std::clamp(Store().GetInt(key), 0, 100) : absent;
}

// Every reader of the music volume goes through here, because SavedVolume's own default of 100
// would start music at full instead of 70.
int SavedMusicVolume() {
    return SavedVolume(OptionsScreen::kMusicVolumeKey, OptionsScreen::kDefaultMusicVolume);
}

// A volume key holds whole percent; the slider may stand between two.
int Percent(float value) { return std::isfinite(value) ? std::clamp(int(std::lround(value)), 0, 100) : 100; }

// Null when the scene has no object of that name or the object carries no light, so callers check.
// The search runs on each call and nothing is cached, so no pointer outlives its scene.
sky::Light* SceneSun() {
    sky::Object* sun = sky::Engine::Get().Find("Directional Light");
    return sun ? sun->GetComponent<sky::Light>() : nullptr;
}

int Quality(float value) { return value == 0 ? 0 : value == 1 ? 1 : 2; }

// The frame-rate limits in the order the button steps through them, with their labels.
struct FrameRateChoice {
    // This value, not the entry's place in the table, is what the store keeps, so entries can be
    // added or moved without changing the meaning of a saved choice.
    int limit;
    const char* label;
};
// AUTO has to stay first, because FrameRateIndex falls back to index 0.
constexpr FrameRateChoice kFrameRates[] = {{sky::kFrameRateDisplay, "AUTO"},
                                           {30, "30 FPS"},
                                           {60, "60 FPS"},
                                           {120, "120 FPS"},
                                           {sky::kFrameRateUnlimited, "UNLIMITED"}};

// The place of a limit in kFrameRates (an unknown one reads as AUTO).
size_t FrameRateIndex(int limit) {
    for (size_t i = 0; i < std::size(kFrameRates); ++i)
        if (kFrameRates[i].limit == limit) return i;
    return 0;
}

// The lookup turns whatever is stored into a limit from the table: a stored 45 matches no entry,
// lands on index 0 and comes back as the display's limit. A missing key takes the same path as 0.
int SavedFrameRate() {
    const int saved =
        Store().HasKey(OptionsScreen::kFrameRateKey) ? Store().GetInt(OptionsScreen::kFrameRateKey) : 0;
    return kFrameRates[FrameRateIndex(saved)].limit;
}

// Showing a state is not a choice by the player. With a notification, filling the screen could run
// the change handlers, which write keys and flush.
void SetToggle(const sky::Handle<sky::Toggle>& toggle, bool on) {
    if (sky::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(on);
}

// Silent for the same reason: a notified slider could store the default under a volume key the
// player has never touched.
void SetSlider(const sky::Handle<sky::Slider>& slider, float value) {
    if (sky::Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
}

void SetPercentText(const sky::Handle<sky::Text>& text, int percent) {
    if (sky::Text* t = text.Get()) t->SetText(std::to_string(percent) + "%");
}

// A volume slider moved: the key, its label and the running audio follow.
void SetVolume(const char* key, const char* group, const sky::Handle<sky::Text>& label, int percent) {
    Store().SetInt(key, percent);
    SetPercentText(label, percent);
    // The group takes a fraction, so 70 percent goes in as 0.7.
    if (sky::AudioSystem* audio = sky::AudioSystem::Instance())
        audio->SetGroupVolume(group, float(percent) / 100);
}

// The menu's own two switches show the same keys.
void SyncMenuToggles() {
    // Without a live menu, as when the screen is opened in the game scene, there are no switches
    // to update.
    MainMenuUiManager* menu = MainMenuUiManager::instance;
    if (!menu) return;
    auto& store = Store();
    // A missing key leaves the switch as it is, the same rule the menu follows when it starts.
    if (store.HasKey(GameConstants::PLAYER_PREFS_Sound))
        SetToggle(menu->soundToggle, store.GetInt(GameConstants::PLAYER_PREFS_Sound) == 1);
    if (store.HasKey(GameConstants::PLAYER_PREFS_LeftHandedMode))
        SetToggle(menu->controlsToggle, store.GetInt(GameConstants::PLAYER_PREFS_LeftHandedMode) == 1);
}

}  // namespace

// Mute is set in both directions, so a missing key unmutes explicitly. Without an audio system
// nothing happens.
void OptionsScreen::ApplySavedAudio() {
    sky::AudioSystem* audio = sky::AudioSystem::Instance();
    if (!audio) return;
    auto& store = Store();
    audio->SetMuted(store.HasKey(GameConstants::PLAYER_PREFS_Sound) &&
                    store.GetInt(GameConstants::PLAYER_PREFS_Sound) == 1);
    audio->SetGroupVolume(kEngineGroup, float(SavedVolume(kEngineVolumeKey)) / 100);
    audio->SetGroupVolume(kEffectsGroup, float(SavedVolume(kEffectsVolumeKey)) / 100);
    audio->SetGroupVolume(kMusicGroup, float(SavedMusicVolume()) / 100);
}

// The return value tells a saved windowed mode from no choice at all. Without a key `*fullscreen`
// is not touched, so the caller sets its default beforehand, as Refresh does with false.
bool OptionsScreen::SavedFullscreen(bool* fullscreen) {
    if (!Store().HasKey(kFullscreenKey)) return false;
    *fullscreen = Store().GetInt(kFullscreenKey) == 1;
    return true;
}

void OptionsScreen::ApplySavedFrameRate() { sky::SetFrameRateLimit(SavedFrameRate()); }

void OptionsScreen::ResetProgress() {
    auto& store = Store();
    // This lists what survives, not what goes. A new progress key is cleared without any change
    // here, but a new setting must be added or a reset will delete it.
    const std::string kept[] = {GameConstants::PLAYER_PREFS_Sound,
                                GameConstants::PLAYER_PREFS_LeftHandedMode,
                                kGraphicsKey,
                                kFullscreenKey,
                                kEngineVolumeKey,
                                kEffectsVolumeKey,
                                kMusicVolumeKey,
                                kFrameRateKey};
    // Searching backwards from position 0 can match only at the very start, so the last test is a
    // "starts with" check that spares every key under the control bindings' prefix.
    for (const std::string& key : store.Keys())
        if (std::find(std::begin(kept), std::end(kept), key) == std::end(kept) &&
            key.rfind(ControlBindings::kStorePrefix, 0) != 0)
            store.DeleteKey(key);
    store.Flush();
    // The total in memory must go too: the menu's UpdateCoins writes it back to "Coins", which
    // would undo the reset.
    if (GameData::instance) GameData::instance->totalCoins = 0;
    sky::LogInfo("OptionsScreen: progress reset");
}

void OptionsScreen::OnCreate() {
    // The menu's mute switch only writes its key; every scene start brings the audio in line.
    ApplySavedAudio();
    ApplySavedFrameRate();
}

void OptionsScreen::OnFirstFrame() {
    // After the HUD's own first frame (creation order), so that its graphics display follows.
    if (Store().HasKey(kGraphicsKey)) ApplyGraphics(std::clamp(Store().GetInt(kGraphicsKey), 0, 2));
}

// Reads the level back from the sun's shadow mode, the reverse of the mapping in ApplyGraphics, so
// the two must change together. With no sun the saved level counts, and with no key either, Medium
// (1).
int OptionsScreen::QualityInForce() {
    sky::Light* sun = SceneSun();
    if (!sun) return Store().HasKey(kGraphicsKey) ? std::clamp(Store().GetInt(kGraphicsKey), 0, 2) : 1;
    return sun->shadows == sky::ShadowMode::None ? 0 : sun->shadows == sky::ShadowMode::Soft ? 1 : 2;
}

void OptionsScreen::ApplyGraphics(int quality) {
    // In the game scene the HUD's graphics control does it, so that its label and buttons follow.
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        return hud->OnClickGraphicsHandle(float(quality));
    sky::SetGraphicsQuality(sky::GraphicsQualityOfLevel(quality));
    // The shadow mode also serves as the record of the level in force, which QualityInForce reads
    // when the screen next opens.
    if (sky::Light* sun = SceneSun())
        sun->shadows = quality == 0   ? sky::ShadowMode::None
                       : quality == 1 ? sky::ShadowMode::Soft
                                      : sky::ShadowMode::Hard;
}

// A button's index is its level, so the list must run Low, Medium, High: quality 1 highlights
// graphicsButtons[1]. Empty handles are skipped.
void OptionsScreen::ShowGraphicsChoice(int quality) {
    for (size_t i = 0; i < graphicsButtons.size(); ++i)
        if (sky::Image* button = graphicsButtons[i].Get())
            button->SetColor(int(i) == quality ? graphicsSelectedColor : graphicsIdleColor);
}

void OptionsScreen::ShowFrameRateChoice(int limit) {
    if (sky::Text* text = frameRateText.Get()) text->SetText(kFrameRates[FrameRateIndex(limit)].label);
}

// Only reads the store and the scene and writes none of the keys, so it can run at any time to
// bring the widgets in line.
void OptionsScreen::Refresh() {
    auto& store = Store();
    ShowGraphicsChoice(QualityInForce());
    ShowFrameRateChoice(SavedFrameRate());
    bool fullscreen = false;
    SavedFullscreen(&fullscreen);
#ifdef SKYLIFT_HAS_WINDOW
    // With a window, the state it is in (F11 switches it too).
    if (sky::WindowSize().x > 0) fullscreen = sky::IsFullscreen();
#endif
    SetToggle(fullscreenToggle, fullscreen);
    SetToggle(muteToggle, store.HasKey(GameConstants::PLAYER_PREFS_Sound) &&
                              store.GetInt(GameConstants::PLAYER_PREFS_Sound) == 1);
    // Only a stored 0 swaps the controls (see the HUD); absent means the designed layout.
    SetToggle(leftHandToggle, !(store.HasKey(GameConstants::PLAYER_PREFS_LeftHandedMode) &&
                                store.GetInt(GameConstants::PLAYER_PREFS_LeftHandedMode) == 0));
    const int engine = SavedVolume(kEngineVolumeKey), effects = SavedVolume(kEffectsVolumeKey);
    const int music = SavedMusicVolume();
    SetSlider(engineVolumeSlider, float(engine));
    SetSlider(effectsVolumeSlider, float(effects));
    SetSlider(musicVolumeSlider, float(music));
    SetPercentText(engineVolumeText, engine);
    SetPercentText(effectsVolumeText, effects);
    SetPercentText(musicVolumeText, music);
}

// The widgets are filled before the panel is shown, so values from an earlier visit do not appear.
void OptionsScreen::Open() {
    Refresh();
    SetShown(confirmDialog, false);
    for (const auto& o : hideWhileOpen) SetShown(o, false);
    SetShown(panel, true);
}

void OptionsScreen::Close() {
    SetShown(confirmDialog, false);
    SetShown(panel, false);
    // Every listed object is shown, whatever its state was before Open, so the list should name
    // only objects that are visible when the screen opens.
    for (const auto& o : hideWhileOpen) SetShown(o, true);
    // Volume drags write without a flush each; the screen's close saves them.
    Store().Flush();
    SyncMenuToggles();
}

void OptionsScreen::OnClickGraphics(float value) {
    const int quality = Quality(value);
    Store().SetInt(kGraphicsKey, quality);
    Store().Flush();
    ApplyGraphics(quality);
    ShowGraphicsChoice(quality);
}

// The step starts from the saved limit, not from the label. 60 sits at index 2, so the next is
// index 3, 120; unlimited is index 4, and 5 % 5 leads back to AUTO.
void OptionsScreen::OnClickFrameRate() {
    const int limit = kFrameRates[(FrameRateIndex(SavedFrameRate()) + 1) % std::size(kFrameRates)].limit;
    Store().SetInt(kFrameRateKey, limit);
    Store().Flush();
    sky::SetFrameRateLimit(limit);
    ShowFrameRateChoice(limit);
}

void OptionsScreen::OnToggleFullscreen(bool on) {
    Store().SetInt(kFullscreenKey, on ? 1 : 0);
    Store().Flush();
#ifdef SKYLIFT_HAS_WINDOW
    sky::SetFullscreen(on);
#endif
}

void OptionsScreen::OnToggleMute(bool on) {
    Store().SetInt(GameConstants::PLAYER_PREFS_Sound, on ? 1 : 0);
    Store().Flush();
    // In flight the engine, already running, falls silent (or is heard again) at once.
    if (AudioManager::instance) AudioManager::instance->muteSounds = on;
    if (sky::AudioSystem* audio = sky::AudioSystem::Instance()) audio->SetMuted(on);
    SyncMenuToggles();
}

void OptionsScreen::OnToggleLeftHand(bool on) {
    Store().SetInt(GameConstants::PLAYER_PREFS_LeftHandedMode, on ? 1 : 0);
    Store().Flush();
    // The call carries no argument: the new choice reaches the HUD through the key, so the key is
    // written first.
    if (GamePlayUiManager::instance) GamePlayUiManager::instance->ApplyControlLayout();
    SyncMenuToggles();
}

// Percent rounds and clamps the slider's position: 69.6 is stored as 70, shown as "70%" and played
// at 0.7. A value that is not finite counts as 100.
void OptionsScreen::OnEngineVolume(float value) {
    SetVolume(kEngineVolumeKey, kEngineGroup, engineVolumeText, Percent(value));
}

void OptionsScreen::OnEffectsVolume(float value) {
    SetVolume(kEffectsVolumeKey, kEffectsGroup, effectsVolumeText, Percent(value));
}

void OptionsScreen::OnMusicVolume(float value) {
    SetVolume(kMusicVolumeKey, kMusicGroup, musicVolumeText, Percent(value));
}

void OptionsScreen::OnClickResetProgress() { SetShown(confirmDialog, true); }

void OptionsScreen::OnClickCancelReset() { SetShown(confirmDialog, false); }

// The progress goes before the scene loads, because the menu reads its coins and chosen helicopter
// on its first frame. The time scale returns to 1 since this can be reached from the pause screen,
// and a stopped clock could otherwise carry over into the menu.
void OptionsScreen::OnClickConfirmReset() {
    ResetProgress();
    Close();
    // A fresh start: the main menu opens again on the cleared progress (also from the game).
    sky::SetTimeScale(1);
    sky::Engine::Get().LoadScene("MainMenu");
}

}  // namespace skylift
