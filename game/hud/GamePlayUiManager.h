#pragma once
// The game scene's HUD: references to every on-screen element (so that other components set
// texts and visibility through `instance`), the left-hand layout, the graphics control, pause,
// leaving for the hangar or the main menu, the fade after loading and the end-of-level screens.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "render/Light.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class RectTransform;
class Text;
class Image;
}  // namespace sky

namespace skylift {

class FuelManager;

class GamePlayUiManager : public sky::Component {
public:
    /// The first live HUD; a later one is left alone and not published.
    static GamePlayUiManager* instance;
    /// The settings key of the graphics quality (0 Low, 1 Medium, 2 High), shared with the
    /// options screen: a choice made in either place is the one kept.
    static constexpr const char* kGraphicsKey = "GraphicsQuality";

    sky::Handle<sky::RectTransform> joyStickObject;
    sky::Handle<sky::RectTransform> movementButtonsObject;
    sky::Handle<sky::Text> _graphicsText;
    /// Altitude ("Grounded" or "<n> Meters"); written by the helicopter.
    sky::Handle<sky::Text> _groundedText;
    /// Speed; written by the helicopter.
    sky::Handle<sky::Text> _speedText;
    /// The fuel gauge; the LevelManager sits on the same object.
    sky::Handle<FuelManager> fuelManagerObj;
    sky::Handle<sky::Object> gamePlayUi;
    /// The end-of-level screen; the first child of its first child carries the title text.
    sky::Handle<sky::Object> finishScreen;
    sky::Handle<sky::Object> hitHumanText;
    sky::Handle<sky::Text> mainObjective;
    std::vector<sky::Handle<sky::Text>> missionsTexts;
    sky::Handle<sky::Object> fadeInImage;
    sky::Handle<sky::Object> ObjectiveDialogue;
    float capturedCount = 0;
    float waterfillCount = 0;
    sky::Handle<sky::Text> captureCountText;
    sky::Handle<sky::Text> tankPowertext;
    sky::Handle<sky::Text> waterfillText;
    sky::Handle<sky::Text> fireHealthText;
    sky::Handle<sky::Text> containersText;
    sky::Handle<sky::Text> totalContainers;
    sky::Handle<sky::Object> capturedTextObject;
    /// The text of its first child is the panel's label.
    sky::Handle<sky::Object> tankHealthObject;
    sky::Handle<sky::Object> fireHealth;
    sky::Handle<sky::Object> waterFilled;
    sky::Handle<sky::Object> containersObj;
    sky::Handle<sky::Object> fireMissileBtn;
    sky::Handle<sky::Object> targetImage;
    sky::Handle<sky::Object> ladderBtn;
    sky::Handle<sky::Object> waterreleaseBtn;
    /// The lit star: its sprite and colour are copied onto stars that light up.
    sky::Handle<sky::Image> starGlowSprite;
    /// Star group of the success screen (carries LevelComplateStarsHandler).
    sky::Handle<sky::Object> StarsParentWin;
    sky::Handle<sky::Object> StarsParentLost;
    sky::Handle<sky::Object> goButton;
    sky::Handle<sky::Object> retryBtn;
    bool isFinish = false;
    /// The pause screen, opened from code when the window loses focus during play.
    sky::Handle<sky::Object> pauseScreen;
    /// The magnet button, shown in container levels.
    sky::Handle<sky::Object> magnetBtn;
    /// The graphics buttons Low, Medium and High: the one in force is highlighted.
    std::vector<sky::Handle<sky::Image>> graphicsButtons;
    sky::Color graphicsSelectedColor{0.22f, 0.69f, 0.36f, 1};
    sky::Color graphicsIdleColor{0.23f, 0.27f, 0.33f, 1};
    /// The failure screen's line that says what went wrong.
    sky::Handle<sky::Text> failureReasonText;
    std::string crashReason = "The helicopter is down. Try again!";
    std::string hitPersonReason = "You hit a person. Try again!";
    std::string escapedReason = "The car got away. Try again!";
    /// The success screen's line with the coins the level paid and the new total.
    sky::Handle<sky::Text> coinsText;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnRemove() override;

    void OnClickGraphicsHandle(float value);
    void OnClickPauseButton();
    void OnClickResumeButton();
    void OnClickHangarButton();
    void OnClickMainMenu();
    void OnClickRefilGoButton();
    /// The success screen's button: the next level that exists, with its objective dialog;
    /// after the last one, free flight.
    void OnClickContinueButton();
    /// The objective dialog's Go button.
    void GoBtn();

    void UpdateGroundState(std::string val);
    void UpdateSpeed(std::string val);

    /// Shows the fade image for 0.5 s of game time.
    void PostLevelLoading();
    void HidePostLoadingImage();
    /// The success screen.
    void LevelFinish();
    /// The failure screen (ignored once the success screen was shown).
    void GameOver();
    /// What the failure screen will say went wrong, for a mission whose failure is none of the
    /// known ones; cleared when the screen shows it.
    void SetFailureReason(std::string reason);

    /// Swaps the joystick and the lift buttons, or swaps them back, when "LeftHandMode" has
    /// changed during play (the options screen).
    void ApplyControlLayout();

    /// The window or app lost (false) or regained (true) focus: losing it during play pauses
    /// the game behind the pause screen.
    void OnApplicationFocus(bool focused);
    void OnEnable() override;
    void OnDisable() override;

private:
    int focusToken_ = 0;
    /// The HUD's share of what labels in the world keep clear of.
    int labelCover_ = 0;
    std::string failureReason_;
    bool controlsSwapped_ = false;

    /// A stored "LeftHandMode" of 0 asks for the swapped layout.
    static bool SwapWanted();
    void SwapControlGroups();

    void ShowGraphicsChoice(sky::ShadowMode shadows);
    std::string FailureReason() const;
};

}  // namespace skylift
