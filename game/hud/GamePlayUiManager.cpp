/*
 * Drives the play scene's screen from start-up to the end of a level: control layout, graphics
 * choice, pausing, leaving the scene, and the success and failure screens. The HUD that publishes
 * itself as `instance` is the one others reach. The button handlers act through shared state: the
 * engine's time scale, GameManager's isGamePaused and the stored settings. LevelFinish and
 * GameOver fill the same finishScreen and shut each other out, since a lost level refuses success
 * and isFinish refuses failure. Handlers that load a scene put the time scale back to 1 first.
 */
#include "hud/GamePlayUiManager.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameConstants.h"
#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "flow/HeliLink.h"
#include "flow/LevelHandler.h"
#include "flow/LevelManager.h"
#include "helicopter/FuelManager.h"
#include "hud/ViewCover.h"
#include "loop/Engine.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "render/WorldText.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#ifdef SKYLIFT_HAS_WINDOW
#include "render/Window.h"
#endif

namespace skylift {

// Null before the first OnCreate and again after that HUD is removed, so users have to check it.
GamePlayUiManager* GamePlayUiManager::instance = nullptr;

// State that belongs to one run, such as isFinish, controlsSwapped_ and the two tokens, is left
// out. HidePostLoadingImage has to be listed under the very name that PostLevelLoading passes to
// Invoke.
SKY_REGISTER(GamePlayUiManager) {
    r.Field("joyStickObject", &GamePlayUiManager::joyStickObject);
    r.Field("movementButtonsObject", &GamePlayUiManager::movementButtonsObject);
    r.Field("_graphicsText", &GamePlayUiManager::_graphicsText);
    r.Field("_groundedText", &GamePlayUiManager::_groundedText);
    r.Field("_speedText", &GamePlayUiManager::_speedText);
    r.Field("fuelManagerObj", &GamePlayUiManager::fuelManagerObj);
    r.Field("gamePlayUi", &GamePlayUiManager::gamePlayUi);
    r.Field("finishScreen", &GamePlayUiManager::finishScreen);
    r.Field("hitHumanText", &GamePlayUiManager::hitHumanText);
    r.Field("mainObjective", &GamePlayUiManager::mainObjective);
    r.Field("missionsTexts", &GamePlayUiManager::missionsTexts);
    r.Field("fadeInImage", &GamePlayUiManager::fadeInImage);
    r.Field("ObjectiveDialogue", &GamePlayUiManager::ObjectiveDialogue);
    r.Field("capturedCount", &GamePlayUiManager::capturedCount);
    r.Field("waterfillCount", &GamePlayUiManager::waterfillCount);
    r.Field("captureCountText", &GamePlayUiManager::captureCountText);
    r.Field("tankPowertext", &GamePlayUiManager::tankPowertext);
    r.Field("waterfillText", &GamePlayUiManager::waterfillText);
    r.Field("fireHealthText", &GamePlayUiManager::fireHealthText);
    r.Field("containersText", &GamePlayUiManager::containersText);
    r.Field("totalContainers", &GamePlayUiManager::totalContainers);
    r.Field("capturedTextObject", &GamePlayUiManager::capturedTextObject);
    r.Field("tankHealthObject", &GamePlayUiManager::tankHealthObject);
    r.Field("fireHealth", &GamePlayUiManager::fireHealth);
    r.Field("waterFilled", &GamePlayUiManager::waterFilled);
    r.Field("containersObj", &GamePlayUiManager::containersObj);
    r.Field("fireMissileBtn", &GamePlayUiManager::fireMissileBtn);
    r.Field("targetImage", &GamePlayUiManager::targetImage);
    r.Field("ladderBtn", &GamePlayUiManager::ladderBtn);
    r.Field("waterreleaseBtn", &GamePlayUiManager::waterreleaseBtn);
    r.Field("starGlowSprite", &GamePlayUiManager::starGlowSprite);
    r.Field("StarsParentWin", &GamePlayUiManager::StarsParentWin);
    r.Field("StarsParentLost", &GamePlayUiManager::StarsParentLost);
    r.Field("goButton", &GamePlayUiManager::goButton);
    r.Field("retryBtn", &GamePlayUiManager::retryBtn);
    r.Field("pauseScreen", &GamePlayUiManager::pauseScreen);
    r.Field("magnetBtn", &GamePlayUiManager::magnetBtn);
    r.Field("graphicsButtons", &GamePlayUiManager::graphicsButtons);
    r.Field("graphicsSelectedColor", &GamePlayUiManager::graphicsSelectedColor);
    r.Field("graphicsIdleColor", &GamePlayUiManager::graphicsIdleColor);
    r.Field("failureReasonText", &GamePlayUiManager::failureReasonText);
    r.Field("crashReason", &GamePlayUiManager::crashReason);
    r.Field("hitPersonReason", &GamePlayUiManager::hitPersonReason);
    r.Field("escapedReason", &GamePlayUiManager::escapedReason);
    r.Field("coinsText", &GamePlayUiManager::coinsText);
    r.Method("OnApplicationFocus", &GamePlayUiManager::OnApplicationFocus);
    r.Method("OnClickGraphicsHandle", &GamePlayUiManager::OnClickGraphicsHandle);
    r.Method("OnClickPauseButton", &GamePlayUiManager::OnClickPauseButton);
    r.Method("OnClickResumeButton", &GamePlayUiManager::OnClickResumeButton);
    r.Method("OnClickHangarButton", &GamePlayUiManager::OnClickHangarButton);
    r.Method("OnClickMainMenu", &GamePlayUiManager::OnClickMainMenu);
    r.Method("OnClickRefilGoButton", &GamePlayUiManager::OnClickRefilGoButton);
    r.Method("OnClickContinueButton", &GamePlayUiManager::OnClickContinueButton);
    r.Method("SetFailureReason", &GamePlayUiManager::SetFailureReason);
    r.Method("GoBtn", &GamePlayUiManager::GoBtn);
    r.Method("UpdateGroundState", &GamePlayUiManager::UpdateGroundState);
    r.Method("UpdateSpeed", &GamePlayUiManager::UpdateSpeed);
    r.Method("PostLevelLoading", &GamePlayUiManager::PostLevelLoading);
    r.Method("HidePostLoadingImage", &GamePlayUiManager::HidePostLoadingImage);
    r.Method("LevelFinish", &GamePlayUiManager::LevelFinish);
    r.Method("GameOver", &GamePlayUiManager::GameOver);
}

// A second HUD returns before it registers a label cover, so its labelCover_ stays 0 and there is
// nothing for it to give back later.
void GamePlayUiManager::OnCreate() {
    if (instance) return;
    instance = this;
    // Labels in the world keep clear of what the HUD draws over the view.
    labelCover_ = sky::AddLabelCover([](sky::Vec2 windowSize) { return ViewCover({windowSize}).front(); });
}

// The check mirrors OnCreate: a HUD that was not published must neither clear the live one's
// pointer nor remove a cover it does not hold.
void GamePlayUiManager::OnRemove() {
    if (instance != this) return;
    instance = nullptr;
    sky::RemoveLabelCover(labelCover_);
}

// A nonzero token means already subscribed, so enabling twice does not make one focus change
// arrive twice. The callback holds a handle instead of `this` and looks it up on each call, so it
// does nothing once the HUD is gone.
void GamePlayUiManager::OnEnable() {
#ifdef SKYLIFT_HAS_WINDOW
    if (!focusToken_) {
        sky::Handle<GamePlayUiManager> self(this);
        focusToken_ = sky::SubscribeWindowFocus([self](bool focused) {
            if (GamePlayUiManager* hud = self.Get()) hud->OnApplicationFocus(focused);
        });
    }
#endif
}

// Zeroing the token lets the next OnEnable subscribe again.
void GamePlayUiManager::OnDisable() {
#ifdef SKYLIFT_HAS_WINDOW
    if (focusToken_) sky::UnsubscribeWindowFocus(focusToken_);
#endif
    focusToken_ = 0;
}

namespace {

// Looks the light up by object name on each call. Null means either that no such object exists or
// that it carries no Light, and both callers handle that.
sky::Light* SunLight() {
    sky::Object* sun = sky::Engine::Get().Find("Directional Light");
    return sun ? sun->GetComponent<sky::Light>() : nullptr;
}

}  // namespace

void GamePlayUiManager::OnFirstFrame() {
    // The graphics buttons start out showing the shadows in force.
    if (sky::Light* sun = SunLight()) ShowGraphicsChoice(sun->shadows);

    // The highlight above must come before this return, because most of what follows concerns the
    // swapped layout alone.
    if (!SwapWanted()) return;
    sky::LogNoise("hererererere");
    SwapControlGroups();
}

// HasKey is asked first, so the answer for a missing key does not depend on what GetInt returns
// for it. No key or a stored 1 keeps the scene's own layout; a stored 0 swaps it.
bool GamePlayUiManager::SwapWanted() {
    const std::string& key = GameConstants::PLAYER_PREFS_LeftHandedMode;
    return Store().HasKey(key) && Store().GetInt(key) == 0;
}

// Compares the wanted layout with the present one, so repeated calls without a changed setting
// move nothing.
void GamePlayUiManager::ApplyControlLayout() {
    if (SwapWanted() != controlsSwapped_) SwapControlGroups();
}

// The swap is its own inverse: a second call restores the first layout. Anchors and offset travel
// together, because an offset is measured from its anchors and would land elsewhere with the other
// group's.
void GamePlayUiManager::SwapControlGroups() {
    sky::RectTransform* lift = movementButtonsObject.Get();
    sky::RectTransform* joystick = joyStickObject.Get();
    // Returning before the flag flips keeps controlsSwapped_ true to the screen when either group
    // is absent.
    if (!lift || !joystick) return;
    controlsSwapped_ = !controlsSwapped_;
    // The two groups trade places. The joystick takes the corner the lift buttons were
    // anchored to, so that a group anchored to the lower-right corner keeps the joystick on
    // screen; a lift group anchored to the lower-left corner sends it to that corner.
    const sky::Vec2 liftOffset = lift->anchoredPosition;
    // The lift group's values are kept in locals because the next three lines overwrite them
    // before the joystick takes them.
    const sky::Vec2 liftMin = lift->anchorMin, liftMax = lift->anchorMax;
    lift->anchorMin = joystick->anchorMin;
    lift->anchorMax = joystick->anchorMax;
    lift->anchoredPosition = joystick->anchoredPosition;
    joystick->anchorMin = liftMin;
    joystick->anchorMax = liftMax;
    joystick->anchoredPosition = liftOffset;
}

// Turns the shadow mode back into a button index: None is 0, Soft is 1, and Hard falls through to
// 2. With Soft, the second button gets the selected colour and the others the idle one. Empty
// entries in the list are skipped.
void GamePlayUiManager::ShowGraphicsChoice(sky::ShadowMode shadows) {
    const size_t chosen = shadows == sky::ShadowMode::None ? 0 : shadows == sky::ShadowMode::Soft ? 1 : 2;
    for (size_t i = 0; i < graphicsButtons.size(); ++i)
        if (sky::Image* button = graphicsButtons[i].Get())
            button->SetColor(i == chosen ? graphicsSelectedColor : graphicsIdleColor);
}

// The value is compared exactly: 0 is Low, 1 is Medium, and anything else, such as 2 or 0.5, keeps
// the High defaults set at the top. Medium uses soft shadows and High uses hard ones, which is the
// pairing ShowGraphicsChoice reverses.
void GamePlayUiManager::OnClickGraphicsHandle(float value) {
    const char* label = "Graphics: High";
    sky::ShadowMode shadows = sky::ShadowMode::Hard;
    int32_t quality = 2;
    if (value == 0) {
        label = "Graphics: Low";
        shadows = sky::ShadowMode::None;
        quality = 0;
    } else if (value == 1) {
        label = "Graphics: Medium";
        shadows = sky::ShadowMode::Soft;
        quality = 1;
    }
    // Kept like the options screen's choice, which every scene start applies again; the options
    // screen applying the kept value through here writes nothing.
    if (!Store().HasKey(kGraphicsKey) || Store().GetInt(kGraphicsKey) != quality) {
        Store().SetInt(kGraphicsKey, quality);
        Store().Flush();
    }
    if (sky::Text* t = _graphicsText.Get()) t->SetText(label);
    ShowGraphicsChoice(shadows);
    // The rest of the level's look (Low: a smaller 3D view, scaled up under the sharp HUD).
    sky::SetGraphicsQuality(sky::GraphicsQualityOfLevel(value == 0 ? 0 : value == 1 ? 1 : 2));
    // Comes last and may fail alone: without the light, the stored choice, the label, the
    // highlight and the quality are already in place.
    if (sky::Light* light = SunLight())
        light->shadows = shadows;
    else
        sky::LogWarning("GamePlayUiManager: no \"Directional Light\" to set shadows on");
}

// Stops time and raises the flag that OnApplicationFocus reads to avoid pausing twice. It does not
// open pauseScreen; a caller in code, like OnApplicationFocus, shows it itself.
void GamePlayUiManager::OnClickPauseButton() {
    sky::SetTimeScale(0);
    if (GameManager::instance) GameManager::instance->isGamePaused = true;
}

void GamePlayUiManager::OnClickResumeButton() {
    sky::SetTimeScale(1);
    if (GameManager::instance) GameManager::instance->isGamePaused = false;
}

void GamePlayUiManager::OnApplicationFocus(bool focused) {
    // Regaining focus does not resume: the pause stays on until something such as
    // OnClickResumeButton ends it.
    if (focused) return;
    // Only play in progress pauses: not an end screen, the objective dialog (the world stands
    // still there already) or a pause that is already on.
    GameManager* gm = GameManager::instance;
    // The finishScreen test is needed beside isFinish, because GameOver shows that screen without
    // setting the flag.
    if (isFinish || IsShown(finishScreen) || IsShown(ObjectiveDialogue) || (gm && gm->isGamePaused)) return;
    OnClickPauseButton();
    SetShown(pauseScreen, true);
}

void GamePlayUiManager::OnClickHangarButton() {
    // The game may be standing at time scale 0 when this is pressed, and the next scene should not
    // start frozen.
    sky::SetTimeScale(1);
    Store().SetInt(GameConstants::PLAYER_PREFS_Store, 1);
    Store().Flush();
    sky::Engine::Get().LoadScene("MainMenu");
}

void GamePlayUiManager::OnClickMainMenu() {
    sky::SetTimeScale(1);
    sky::Engine::Get().LoadScene("MainMenu");
}

void GamePlayUiManager::OnClickRefilGoButton() {
    sky::SetTimeScale(1);
    RestartFuel(*this);
}

// Example: after level 3, `next` is 4 if the LevelManager has a level 4, otherwise 0. It is also 0
// when no GameManager or LevelManager is found.
void GamePlayUiManager::OnClickContinueButton() {
    GameManager* gm = GameManager::instance;
    LevelManager* lm = gm ? gm->GetObject().GetComponent<LevelManager>() : nullptr;
    // The manager is looked for on GameManager's own object first; the scene search is the
    // fallback.
    if (!lm) lm = sky::Engine::Get().FindComponent<LevelManager>();
    // Past the last level, free flight.
    int32_t next = 0;
    if (gm && lm && lm->HasLevel(gm->currentLevelNumber + 1)) next = gm->currentLevelNumber + 1;
    // The reloaded scene resumes the level named here, objective dialog first.
    Store().SetInt("lastPlayedLevel", next);
    sky::SetTimeScale(1);
    auto& engine = sky::Engine::Get();
    engine.LoadScene(engine.ActiveScene().Name());
}

// Time has to run again for the fade to end, since its half second is counted in game time.
void GamePlayUiManager::GoBtn() {
    SetShown(ObjectiveDialogue, false);
    PostLevelLoading();
    sky::SetTimeScale(1);
}

void GamePlayUiManager::UpdateGroundState(std::string val) {
    if (sky::Text* t = _groundedText.Get()) t->SetText(val);
}

void GamePlayUiManager::UpdateSpeed(std::string val) {
    if (sky::Text* t = _speedText.Get()) t->SetText(val);
}

void GamePlayUiManager::PostLevelLoading() {
    SetShown(fadeInImage, true);
    // The method is named by a string, so the compiler will not notice if it is renamed.
    Invoke("HidePostLoadingImage", 0.5f);
}

void GamePlayUiManager::HidePostLoadingImage() { SetShown(fadeInImage, false); }

// Sets isFinish before anything is shown, which from then on makes GameOver return at once and
// keeps a focus loss from pausing.
void GamePlayUiManager::LevelFinish() {
    // A lost level stays lost: no success screen, no payout, until it is started again.
    if (const LevelHandler* level = GameManager::CurrentLevel(); level && level->IsLost()) return;
    isFinish = true;
    SetShown(gamePlayUi, false);
    SetShown(finishScreen, true);
    // Must stay ahead of the coins line below: showing this group is what pays the stars, and the
    // total is read afterwards.
    SetShown(StarsParentWin, true);
    SetShown(StarsParentLost, false);
    SetShown(goButton, true);
    SetShown(retryBtn, false);
    StopFuel(*this);
    if (sky::Text* coins = coinsText.Get()) {
        // The stars paid as the star group came up; the gold star paid when it was picked up.
        GameManager* gm = GameManager::instance;
        const int32_t stars = gm ? LevelHandler::ShownStars(gm->currentLevelNumber) : 0;
        const LevelHandler* level = GameManager::CurrentLevel();
        const int32_t star = level && level->collectedStar ? 1 : 0;
        const int32_t total = GameData::instance ? GameData::instance->totalCoins : Store().GetInt("Coins");
        // Two stars and the gold star give "+3 coins (2 for stars, 1 for the gold star)" followed
        // by the total; one star alone gives "+1 coin" with no breakdown.
        std::string line = "+" + std::to_string(stars + star) + (stars + star == 1 ? " coin" : " coins");
        if (star) line += " (" + std::to_string(stars) + " for stars, 1 for the gold star)";
        coins->SetText(line + "   Total: " + std::to_string(total));
    }
    if (sky::Object* screen = finishScreen.Get()) {
        auto& panel = screen->GetTransform();
        // Both child counts are checked before the title is reached, so a screen built differently
        // keeps its own title.
        if (panel.ChildCount() > 0 && panel.Child(0)->ChildCount() > 0)
            if (auto* title = panel.Child(0)->Child(0)->GetObject().GetComponent<sky::Text>())
                title->SetText("Mission Complete");
    }
    // Zero stands for free flight, so the finished level is not the one resumed.
    // OnClickContinueButton overwrites this with the next level when there is one.
    Store().SetInt("lastPlayedLevel", 0);
}

void GamePlayUiManager::SetFailureReason(std::string reason) { failureReason_ = std::move(reason); }

// The order of the tests is the priority: a reason set by the mission, then a hit person, then an
// escaped car, then a crash. In a chase where the helicopter also came down, `crashed` rules out
// the escape and the crash text is returned.
std::string GamePlayUiManager::FailureReason() const {
    if (!failureReason_.empty()) return failureReason_;
    // The person's own message is up when the helicopter hit one.
    if (IsShown(hitHumanText)) return hitPersonReason;
    // A chase is lost by the car getting away, unless the helicopter came down first.
    const LevelHandler* level = GameManager::CurrentLevel();
    const bool crashed = GameManager::instance && HeliCrashed(*GameManager::instance);
    if (level && (level->chaseLevel || level->policeChase) && !crashed) return escapedReason;
    return crashReason;
}

// Marks the level lost before showing anything, so a LevelFinish that arrives later is turned away
// by its IsLost check.
void GamePlayUiManager::GameOver() {
    if (isFinish) return;
    if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelLost();
    if (sky::Text* reason = failureReasonText.Get()) reason->SetText(FailureReason());
    // Cleared only after FailureReason has read it, so a mission's message serves one failure and
    // does not reappear at the next.
    failureReason_.clear();
    SetShown(gamePlayUi, false);
    SetShown(finishScreen, true);
    SetShown(StarsParentWin, false);
    SetShown(StarsParentLost, true);
    SetShown(goButton, false);
    SetShown(retryBtn, true);
    StopFuel(*this);
}

}  // namespace skylift
