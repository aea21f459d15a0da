#include "view/LevelIntro.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/StaticRay.h"
#include "hud/GamePlayUiManager.h"
#include "hud/ViewCover.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"
#include "missions/CutSceneCameraDelay.h"
#include "missions/MissionLinks.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"

namespace skylift {

SKY_REGISTER(LevelIntro) {
    r.Field("shotCamera", &LevelIntro::shotCamera);
    r.Field("lookSeconds", &LevelIntro::lookSeconds);
    r.Field("lookBelowSpeed", &LevelIntro::lookBelowSpeed);
    r.Field("lookBeyond", &LevelIntro::lookBeyond);
    r.Field("shotDistanceShare", &LevelIntro::shotDistanceShare);
    r.Field("shotNearest", &LevelIntro::shotNearest);
    r.Field("shotFarthest", &LevelIntro::shotFarthest);
    r.Field("shotRise", &LevelIntro::shotRise);
    r.Field("travelShare", &LevelIntro::travelShare);
    r.Method("Skip", &LevelIntro::Skip);
}

namespace {

using Kind = Objective::Kind;

// The keys and the pad button that confirm a dialog: held since the look began, they are the
// press that closed the objective dialog, not a skip (until they are let go).
constexpr sky::Key kConfirmKeys[] = {sky::Key::Enter, sky::Key::Space};
constexpr sky::GamepadButton kConfirmButton = sky::GamepadButton::A;
// A later look waits this long (game time) for a cut scene under way to end.
constexpr double kLookPatience = 3;
// The camera stays this high over whatever is under its last place, and tries this many higher
// places for a clear sight of the objective.
constexpr float kOverGround = 10;
constexpr int kSightTries = 4;
// Where the chase camera is judged from: the reference screen.
constexpr sky::Vec2 kReferenceScreen{1920, 1080};

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The horizontal part of a vector.
sky::Vec3 Level(sky::Vec3 v) { return sky::Vec3(v.x, 0, v.z); }

}  // namespace

bool LevelIntro::Showing() const {
    const sky::Object* camera = shotCamera.Get();
    return camera && camera->ActiveInHierarchy();
}

void LevelIntro::Skip() {
    if (sky::Object* camera = shotCamera.Get()) camera->SetActive(false);
}

bool LevelIntro::InPlay() const {
    const GameManager* gm = GameManager::instance;
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!gm || !hud || gm->isGameOver || gm->isGamePaused || !(sky::TimeScale() > 0)) return false;
    if (hud->isFinish || IsShown(hud->finishScreen) || IsShown(hud->ObjectiveDialogue) ||
        IsShown(hud->fadeInImage))
        return false;
    // This level is the one in play.
    const LevelHandler* level = GameManager::CurrentLevel();
    return level && GetObject().GetComponentInParent<LevelHandler>() == level;
}

bool LevelIntro::AnyPress() {
    const sky::Input& input = sky::GetInput();
    // The frame the look began in may still carry the tap that pressed GO.
    if (sky::Engine::Get().FrameCount() != startedFrame_)
        for (const sky::PointerEvent& e : input.PointerEvents())
            if (e.phase == sky::PointerPhase::Down) return true;
    // A key goes down, or is held (a player already flying on when GO went): any but the
    // confirming keys held since the look began.
    for (size_t k = 1; k < size_t(sky::Key::Count); ++k) {
        const auto key = sky::Key(k);
        // Full screen and a screenshot leave the look playing.
        if (key == sky::Key::F11 || key == sky::Key::F12) continue;
        const bool confirm =
            std::find(std::begin(kConfirmKeys), std::end(kConfirmKeys), key) != std::end(kConfirmKeys);
        if (confirm && confirmHeld_) {
            if (input.KeyReleased(key)) confirmHeld_ = false;
            continue;
        }
        if (input.KeyPressed(key) || input.KeyHeld(key)) return true;
    }
    for (const sky::GamepadState& pad : sky::Gamepads::Get().Pads())
        for (size_t b = 0; b < size_t(sky::GamepadButton::Count); ++b) {
            const auto button = sky::GamepadButton(b);
            if (button == kConfirmButton && confirmHeld_) continue;
            if (pad.Pressed(button) || (button != kConfirmButton && pad.Held(button))) return true;
        }
    return false;
}

bool LevelIntro::ConfirmHeld() {
    const sky::Input& input = sky::GetInput();
    for (sky::Key key : kConfirmKeys)
        if (input.KeyHeld(key) || input.KeyPressed(key)) return true;
    for (const sky::GamepadState& pad : sky::Gamepads::Get().Pads())
        if (pad.Held(kConfirmButton)) return true;
    return false;
}

bool LevelIntro::InSight(const Objective& goal) const {
    const GameManager* gm = GameManager::instance;
    const sky::Object* rig = gm ? gm->_followCamera.Get() : nullptr;
    const sky::Camera* chase = rig ? rig->GetComponentInChildren<sky::Camera>() : nullptr;
    if (!chase) return true;
    return InClearView(*chase, goal.point, kReferenceScreen, ViewCover({kReferenceScreen}).front());
}

void LevelIntro::Show(const Objective& goal, float seconds) {
    sky::Object* camera = shotCamera.Get();
    if (!camera || !goal) return;
    auto* delay = camera->GetComponent<CutSceneCameraDelay>();
    if (!delay) {
        sky::LogWarning("LevelIntro: \"" + camera->Name() +
                        "\" has no CutSceneCameraDelay; no look is shown");
        return;
    }
    if (savedDuration_ < 0) savedDuration_ = delay->duration;
    delay->duration = seconds > 0 ? seconds : savedDuration_;
    seconds_ = std::max(delay->duration, 0.1f);
    // From where the player's view is now.
    if (const sky::Camera* screen = sky::Camera::ScreenCamera()) {
        const sky::Transform& t = screen->GetTransform();
        fromPosition_ = t.Position();
        fromAim_ = t.Position() + t.Forward() * 50.0f;
    } else if (const sky::Object* heli = PlayerObject()) {
        fromPosition_ = heli->GetTransform().Position() + sky::Vec3(0, 6, 0);
        fromAim_ = goal.point;
    }
    target_ = goal;
    startedAt_ = sky::Engine::Get().Time();
    startedFrame_ = sky::Engine::Get().FrameCount();
    confirmHeld_ = ConfirmHeld();
    camera->SetActive(false);  // a look under way starts again
    camera->SetActive(true);
    Place();
}

void LevelIntro::Place() {
    sky::Object* camera = shotCamera.Get();
    if (!camera) return;
    // A moving objective (a car, a ship) is followed.
    const Objective now = CurrentObjective();
    sky::Vec3 goal = target_.point;
    if (now.SameAs(target_)) goal = now.point;

    // The end of the way: on the line from the start to the objective, a little short of it and
    // above it, high enough over what stands there and with a clear sight of the objective.
    const sky::Vec3 across = Level(goal - fromPosition_);
    const float distance = glm::length(across);
    const sky::Vec3 towards = distance > 1e-3f ? across / distance : sky::kForward;
    const float back = std::clamp(distance * shotDistanceShare, shotNearest, shotFarthest);
    sky::Vec3 end = goal - towards * back + sky::Vec3(0, back * shotRise, 0);
    sky::RaycastHit hit;
    if (StaticRaycast(end + sky::Vec3(0, 200, 0), sky::Vec3(0, -1, 0), 400, &hit))
        end.y = std::max(end.y, hit.point.y + kOverGround);
    for (int i = 0; i < kSightTries; ++i) {
        const sky::Vec3 sight = goal - end;
        const float length = glm::length(sight);
        if (length < 1 || !StaticRaycast(end, sight, length - 3)) break;
        end.y += back * 0.5f;
    }

    // An arc from the start up and over, eased in and out, turning to look at the objective.
    const float t = Smooth(float((sky::Engine::Get().Time() - startedAt_) / (seconds_ * travelShare)));
    const sky::Vec3 over =
        0.5f * (fromPosition_ + end) + sky::Vec3(0, 0.2f * glm::length(end - fromPosition_), 0);
    const float u = 1 - t;
    const sky::Vec3 position = u * u * fromPosition_ + 2 * u * t * over + t * t * end;
    const sky::Vec3 aim = glm::mix(fromAim_, goal, t);
    sky::Transform& pose = camera->GetTransform();
    pose.SetPosition(position);
    if (glm::length(aim - position) > 1e-3f) pose.LookAt(aim);
}

void LevelIntro::OnFrame() {
    if (Showing()) {
        auto& engine = sky::Engine::Get();
        if (AnyPress()) {
            Skip();
            // The press only skips: nothing else reads it in this frame.
            for (size_t k = 1; k < size_t(sky::Key::Count); ++k)
                engine.GetInput().ConsumeKeyPress(sky::Key(k));
        }
        return;
    }
    if (!InPlay()) return;
    const Objective goal = CurrentObjective();
    if (!opened_) {
        opened_ = true;
        lastKind_ = goal.kind;
        lastObject_ = goal.object;
        if (goal) Show(goal);
        return;
    }
    if (!goal) return;
    // A new objective: of another kind, or another one of a kind that the level orders (the
    // nearest container or drop pad may change with the helicopter's place).
    const bool nearest = goal.kind == Kind::Container || goal.kind == Kind::Drop;
    if (goal.kind != lastKind_ || (!nearest && goal.object.Get() != lastObject_.Get())) {
        lastKind_ = goal.kind;
        lastObject_ = goal.object;
        // Rings come one after another at speed: the guide arrow leads on.
        pendingSince_ = goal.kind == Kind::Ring ? -1 : sky::Engine::Get().Time();
    }
    if (pendingSince_ < 0) return;
    // The look waits for a cut scene under way (a pick-up) to end, then for the helicopter to
    // be slow; an objective already in sight or near needs none.
    if (CutSceneCameraOn()) {
        pendingSince_ = sky::Engine::Get().Time();
        return;
    }
    if (sky::Engine::Get().Time() - pendingSince_ > kLookPatience) {
        pendingSince_ = -1;
        return;
    }
    const sky::Object* heli = PlayerObject();
    const sky::Rigidbody* body = PlayerBody();
    if (!heli || !body || glm::length(body->velocity()) > lookBelowSpeed) return;
    pendingSince_ = -1;
    if (glm::length(goal.point - heli->GetTransform().Position()) < lookBeyond || InSight(goal)) return;
    Show(goal, lookSeconds);
}

void LevelIntro::OnLateFrame() {
    if (Showing()) Place();
}

}  // namespace skylift
