#include "autopilot/AutopilotRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "autopilot/Autopilot.h"
#include "autopilot/PilotHands.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/HeliLink.h"
#include "flow/LevelHandler.h"
#include "flow/LevelManager.h"
#include "hud/GamePlayUiManager.h"
#include "hud/ViewCover.h"
#include "loop/Engine.h"
#include "missions/CurrentObjective.h"
#include "missions/CutSceneCameraDelay.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"

namespace skylift {

SKY_REGISTER(AutopilotRun) {
    r.Field("campaign", &AutopilotRun::campaign);
    r.Field("levelTimeout", &AutopilotRun::levelTimeout);
    r.Field("lingerSeconds", &AutopilotRun::lingerSeconds);
}

namespace {

// Real seconds an end screen is left before the run goes on: its stars and coins settle.
constexpr double kSettle = 0.25;
// Real seconds the success screen's button may take to be reached with the keys or a pad.
constexpr double kChooseWithin = 10;
// The framing of an objective is measured while it is this near, and farther ahead than the
// nose (metres).
constexpr float kFramedWithin = 250;
constexpr float kNose = 3;
// The screens it is measured on: 4:3, 16:9 and 21:9.
const std::vector<sky::Vec2> kScreens = {{1024, 768}, {1920, 1080}, {2520, 1080}};
// Game seconds a layout of the HUD is used for.
constexpr double kCoverRefresh = 0.1;

LevelManager* Levels() { return sky::Engine::Get().FindComponent<LevelManager>(); }

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

}  // namespace

AutopilotRun* StartAutopilotRun(sky::Engine& engine, bool campaign, bool watched,
                                autopilot::PilotDevice device) {
    sky::Object* object = engine.CreateObject("Autopilot");
    engine.KeepAcrossLoads(object);
    auto* pilot = object->AddComponent<Autopilot>();
    pilot->SetDevice(device);
    pilot->readingTime = watched ? 2.5f : 0;
    const char* trace = std::getenv("SKYLIFT_AUTOPILOT_TRACE");
    pilot->trace = trace && *trace && std::string(trace) != "0";
    auto* run = object->AddComponent<AutopilotRun>();
    run->campaign = campaign;
    run->lingerSeconds = watched ? 4 : 0;
    return run;
}

void AutopilotRun::Print(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    // Flushed line by line, so that finished levels are on record even if the process ends
    // abruptly.
    std::fflush(out);
    sky::LogInfo(line);
}

int32_t AutopilotRun::NextLevel(int32_t level) const {
    const LevelManager* lm = Levels();
    return lm && lm->HasLevel(level + 1) ? level + 1 : -1;
}

int32_t AutopilotRun::FirstToWin() const {
    const LevelManager* lm = Levels();
    if (!lm) return 0;
    for (int32_t n = 0; lm->HasLevel(n); ++n)
        if (Store().GetInt(LevelHandler::StarKey(n)) < 3) return n;
    return 0;
}

// Reads the reason off the scene as the level left it, so it has to be called before the next
// scene loads. A crash comes first and hides the other reasons.
std::string AutopilotRun::LostReason() const {
    const GameManager* gm = GameManager::instance;
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (gm && HeliCrashed(*gm)) return "crashed";
    if (hud && IsShown(hud->hitHumanText)) return "hit a person";
    const LevelHandler* level = GameManager::CurrentLevel();
    if (level && (level->chaseLevel || level->policeChase || level->isTankChase))
        return "the target got away";
    return "the level was lost";
}

// Reports under level_, which has to be set before the call. Losses and timeouts add to played_
// but not to perfect_, so one of them is enough for a non-zero exit code.
void AutopilotRun::Result(const std::string& what, bool threeStars) {
    Print("level " + std::to_string(level_) + ": " + what);
    ++played_;
    if (threeStars) ++perfect_;
    phase_ = Phase::Ended;
    next_ = campaign ? NextLevel(level_) : -1;
    endedAt_ = sky::Engine::Get().UnscaledTime();
    lastWon_ = GamePlayUiManager::instance && GamePlayUiManager::instance->isFinish;
    leftScene_ = GameManager::instance;
}

void AutopilotRun::OnFrame() {
    if (finished_) return;
    auto& engine = sky::Engine::Get();
    Autopilot* pilot = GetObject().GetComponent<Autopilot>();
    if (!started_) {
        started_ = true;
        const LevelManager* lm = Levels();
        target_ = campaign ? (lm && lm->HasLevel(0) ? 0 : -1) : FirstToWin();
        travelStart_ = engine.Time();
    }
    GameManager* gm = GameManager::instance;
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!gm || !hud) return;
    LevelHandler* level = IsShown(gm->LevelSelectionParent) ? nullptr : gm->CurrentLevelHandler();

    switch (phase_) {
        case Phase::Travelling:
            // The scene that was left is still up until its reload at the end of the frame.
            if (gm == leftScene_.Get()) break;
            if (level) {
                phase_ = Phase::Playing;
                level_ = gm->currentLevelNumber;
                levelStart_ = engine.Time();
                framed_ = 0;
                clear_ = {};
                cover_.clear();
                if (pilot) pilot->goToLevel = -1;
                break;
            }
            if (pilot) pilot->goToLevel = target_;
            if (engine.Time() - travelStart_ > levelTimeout) {
                level_ = target_;
                Result("timed out", false);
            }
            break;
        case Phase::Playing:
            if (hud->isFinish) {
                const int32_t stars = LevelHandler::ShownStars(level_);
                const double took = engine.Time() - levelStart_;
                flownSeconds_ += took;
                Result("won, " + std::to_string(stars) + " stars, " + Seconds(took) + " s" + InView(),
                       stars == 3);
            } else if (IsShown(hud->finishScreen)) {
                Result("lost: " + LostReason(), false);
            } else if (engine.Time() - levelStart_ > levelTimeout) {
                Result("timed out", false);
            }
            break;
        case Phase::Ended:
            // The last screen stays up a while in a watched run.
            if (engine.UnscaledTime() - endedAt_ >= kSettle + (next_ < 0 ? lingerSeconds : 0)) GoOn();
            break;
    }
}

void AutopilotRun::OnLateFrame() {
    if (finished_ || phase_ != Phase::Playing || !(sky::TimeScale() > 0) || CutSceneCameraOn()) return;
    const Objective goal = CurrentObjective();
    const GameManager* gm = GameManager::instance;
    const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
    const sky::Camera* camera = sky::Camera::ScreenCamera();
    if (!goal || !heli || !camera) return;
    const sky::Transform& t = heli->GetTransform();
    const sky::Vec3 d = goal.point - t.Position();
    const sky::Vec3 forward = t.Forward();
    // In front: ahead of the nose (one right under the helicopter, a pad landed on, is not).
    sky::Vec2 ahead(forward.x, forward.z);
    if (glm::length(ahead) > 1e-3f) ahead = glm::normalize(ahead);
    if (glm::length(d) > kFramedWithin || d.x * ahead.x + d.z * ahead.y <= kNose) return;
    ++framed_;
    bool seen = false;
    for (const sky::Vec2& screen : kScreens) seen = seen || InPicture(*camera, goal.point, screen);
    if (!seen) return;
    // The HUD is laid out afresh ten times a second of game time: its panels come and go far
    // less often, and a layout in every frame would cost a fifth of the whole run.
    const double now = sky::Engine::Get().Time();
    if (cover_.empty() || now - coverAt_ >= kCoverRefresh || now < coverAt_) {
        cover_ = ViewCover(kScreens);
        coverAt_ = now;
    }
    // Behind the helicopter itself it does not show either (a ring is wider than the helicopter
    // and shows round it).
    for (size_t i = 0; i < clear_.size(); ++i) {
        std::vector<sky::UiRect> hull;
        if (goal.kind != Objective::Kind::Ring) hull.push_back(HullRect(*camera, *heli, kScreens[i]));
        if (InClearView(*camera, goal.point, kScreens[i], cover_[i]) &&
            InClearView(*camera, goal.point, kScreens[i], hull))
            ++clear_[i];
    }
}

std::string AutopilotRun::InView() const {
    if (framed_ == 0) return ", in view -";
    const int worst = *std::min_element(clear_.begin(), clear_.end());
    return ", in view " + std::to_string(worst * 100 / framed_) + "%";
}

void AutopilotRun::GoOn() {
    const int32_t next = next_;
    if (next < 0) {
        Finish();
        return;
    }
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    Autopilot* pilot = GetObject().GetComponent<Autopilot>();
    auto& engine = sky::Engine::Get();
    // Won: the success screen's button opens the next level (keys and pads wait for the
    // highlight and for the screen to take them).
    if (lastWon_ && hud && hud->goButton) {
        const bool taken =
            pilot ? pilot->Choose(hud->goButton.Get()) : autopilot::PilotHands::Tap(hud->goButton.Get());
        if (!taken && engine.UnscaledTime() - endedAt_ < kChooseWithin) return;
        if (taken) {
            target_ = next;
            phase_ = Phase::Travelling;
            travelStart_ = engine.Time();
            return;
        }
        sky::LogWarning("autopilot: the success screen's button could not be taken; opening the next level");
    }
    target_ = next;
    phase_ = Phase::Travelling;
    travelStart_ = engine.Time();
    // Lost or out of time: the next level opens the way that button opens it.
    Store().SetInt("lastPlayedLevel", next);
    sky::SetTimeScale(1);
    engine.LoadScene(engine.ActiveScene().Name());
}

void AutopilotRun::Finish() {
    if (finished_) return;
    finished_ = true;
    if (campaign) {
        Print("campaign: " + std::to_string(perfect_) + " of " + std::to_string(played_) +
              " levels won with 3 stars, " + Seconds(flownSeconds_) + " s");
    }
    sky::Engine::Get().RequestQuit();
}

// A level in play, or one still being flown to, is closed as timed out; one that has ended already
// has its line. Finish works once only, so calling this again prints nothing more. The result is 1
// when no level was played.
int AutopilotRun::Conclude() {
    if (!finished_) {
        if (phase_ == Phase::Playing) {
            Result("timed out", false);
        } else if (phase_ == Phase::Travelling && target_ >= 0) {
            level_ = target_;
            Result("timed out", false);
        }
        Finish();
    }
    return played_ > 0 && perfect_ == played_ ? 0 : 1;
}

}  // namespace skylift
