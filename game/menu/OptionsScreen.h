#pragma once
// The options screen, reached from the main menu and from the pause screen: graphics quality
// (the HUD's three levels), the frame-rate limit, full screen, the engine's, the effects' and the music's
// volume, mute, the left-hand layout, and resetting the progress after a confirmation. Every choice is kept
// in the settings store at once and takes effect at once; the screen shows what is in force when it opens.
// The component sits on the template's root, which stays active while its panel is hidden, so that the saved
// settings are applied whenever a scene with it starts.

#include <string>
#include <vector>

#include "core/Math.h"
#include "hud/GamePlayUiManager.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Image;
class Slider;
class Text;
class Toggle;
}  // namespace sky

namespace skylift {

class OptionsScreen : public sky::Component {
public:
    /// Settings store keys of the options beside "Sounds" and "LeftHandMode".
    static constexpr const char* kGraphicsKey = GamePlayUiManager::kGraphicsKey;  ///< 0 Low, 1 Medium, 2 High
    static constexpr const char* kFullscreenKey = "Fullscreen";                   ///< 0 or 1
    static constexpr const char* kEngineVolumeKey = "EngineVolume";               ///< 0..100, absent 100
    static constexpr const char* kEffectsVolumeKey = "EffectsVolume";             ///< 0..100, absent 100
    static constexpr const char* kMusicVolumeKey = "MusicVolume";  ///< 0..100, absent kDefaultMusicVolume
    /// Music starts below full, under the effects, with room to turn it up.
    static constexpr int kDefaultMusicVolume = 70;
    /// 0 follows the display (absent too), 30 / 60 / 120 frames a second, -1 unlimited.
    static constexpr const char* kFrameRateKey = "FrameRateLimit";

    /// The screen itself; hidden until Open().
    sky::Handle<sky::Object> panel;
    /// Hidden while the screen is open (the menu or the pause card behind it).
    std::vector<sky::Handle<sky::Object>> hideWhileOpen;
    /// Low, Medium and High: the one in force is highlighted.
    std::vector<sky::Handle<sky::Image>> graphicsButtons;
    sky::Color graphicsSelectedColor{0.22f, 0.69f, 0.36f, 1};
    sky::Color graphicsIdleColor{0.23f, 0.27f, 0.33f, 1};
    /// The frame-rate button's label: the limit in force.
    sky::Handle<sky::Text> frameRateText;
    sky::Handle<sky::Toggle> fullscreenToggle;
    /// On means muted, as the menu's sound switch.
    sky::Handle<sky::Toggle> muteToggle;
    /// On means the designed layout (stick on the left), as the menu's controls switch.
    sky::Handle<sky::Toggle> leftHandToggle;
    sky::Handle<sky::Slider> engineVolumeSlider;
    sky::Handle<sky::Slider> effectsVolumeSlider;
    sky::Handle<sky::Slider> musicVolumeSlider;
    sky::Handle<sky::Text> engineVolumeText;
    sky::Handle<sky::Text> effectsVolumeText;
    sky::Handle<sky::Text> musicVolumeText;
    /// "Reset progress?" with its two buttons.
    sky::Handle<sky::Object> confirmDialog;

    void OnCreate() override;
    void OnFirstFrame() override;

    void Open();
    /// Back: hides the screen (and the question), shows what it covered, saves.
    void Close();
    /// 0 Low, 1 Medium, anything else High.
    void OnClickGraphics(float value);
    /// The next frame-rate limit: follow the display (AUTO), 30, 60, 120, unlimited, again AUTO.
    void OnClickFrameRate();
    void OnToggleFullscreen(bool on);
    void OnToggleMute(bool on);
    void OnToggleLeftHand(bool on);
    /// Slider values 0..100.
    void OnEngineVolume(float value);
    void OnEffectsVolume(float value);
    void OnMusicVolume(float value);
    /// Asks first.
    void OnClickResetProgress();
    void OnClickConfirmReset();
    void OnClickCancelReset();

    /// Mute and the volumes as saved, for the running audio.
    static void ApplySavedAudio();
    /// The saved window mode, when one was saved.
    static bool SavedFullscreen(bool* fullscreen);
    /// The saved frame-rate limit, for the app's loop.
    static void ApplySavedFrameRate();
    /// Deletes every key but the player's settings (the controls too): stars, coins,
    /// helicopters, the tutorial.
    static void ResetProgress();

private:
    void Refresh();
    void ShowGraphicsChoice(int quality);
    void ShowFrameRateChoice(int limit);
    /// The quality the scene's sun shows now (the scene's own or the HUD's choice).
    static int QualityInForce();
    static void ApplyGraphics(int quality);
};

}  // namespace skylift
