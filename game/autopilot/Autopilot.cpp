/*
 * Turns the state of the game scene into control input once per frame. OnFrame binds to a new
 * scene first, then answers any screen that is up, and only when none holds it does it fly. A
 * flying frame runs in a fixed order: the planner or FreeFlight fills a Plan, Hover steps in when
 * neither has one, UpdateClearance raises the leg's height, and the result passes through Navigate
 * and Track to the hands. The clearance figures live in members because they are refreshed only on
 * some frames and used on all flying ones.
 */
#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "flow/LevelNumberSpawner.h"
#include "helicopter/FuelManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "hud/TutorialManager.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "ui/Button.h"

namespace skylift {

// The trace flag is not registered here; StartAutopilotRun sets it from the environment.
SKY_REGISTER(Autopilot) {
    r.Field("goToLevel", &Autopilot::goToLevel);
    r.Field("readingTime", &Autopilot::readingTime);
}

using autopilot::HeliState;
using autopilot::Plan;

namespace {

// Counted in frames, not seconds: at 60 frames a second this gives ten looks a second.
constexpr int kClearanceEvery = 6;       // frames between looks at the way ahead
constexpr float kLookAhead = 220;        // metres of the way ahead looked at
// At 20 m/s this reaches 32 m along the present velocity.
constexpr float kPredictSeconds = 1.6f;  // where the present velocity leads, looked at too
constexpr float kCorridor = 4;           // half width of the path looked at
constexpr float kTriggerSpeed = 8;

// The first usable button in a screen, preferring one of that name.
sky::Object* ButtonIn(sky::Object* screen, const std::string& name) {
    if (!screen) return nullptr;
    sky::Object* named = nullptr;
    sky::Object* any = nullptr;
    screen->ForEachInTree(
        [&](sky::Object& o) {
            // This return skips only the one object; the walk through the tree goes on.
            if (!autopilot::PilotHands::Usable(&o)) return;
            if (!named && o.Name() == name) named = &o;
            if (!any) any = &o;
        },
        false);
    // A screen without a usable button of that name still yields its first usable one; null means
    // there is none at all.
    return named ? named : any;
}

sky::Vec3 ColliderCentre(const sky::Object& o) {
    // The box's centre is in the object's local space, so it goes through the transform to become
    // a world point.
    if (const auto* box = o.GetComponent<sky::BoxCollider>())
        return o.GetTransform().TransformPoint(box->center);
    return o.GetTransform().Position();
}

}  // namespace

void Autopilot::SetActivity(const std::string& what) {
    // Callers may pass the same text every frame; only a change reaches the log.
    if (what == activity_) return;
    activity_ = what;
    sky::LogInfo("autopilot: " + what);
}

void Autopilot::LetGo() { hands_.Release(); }

void Autopilot::OnDisable() { LetGo(); }

void Autopilot::Bind(GameManager& gm) {
    gm_ = &gm;
    // Forgetting the level makes OnFrame see a change as soon as the new scene has one, and that
    // is what starts the planner.
    level_ = nullptr;
    planner_.Clear();
    terrain_.Reset();
    hovering_ = false;
    dialogSince_ = -1;
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) hands_.Bind(*hud);
    auto& engine = sky::Engine::Get();
    tutorial_ = engine.FindComponent<TutorialManager>();
    markers_.clear();
    for (LevelNumberSpawner* marker : engine.FindComponents<LevelNumberSpawner>()) markers_.push_back(marker);
    bound_ = true;
}

void Autopilot::SetDevice(autopilot::PilotDevice device) { hands_.SetDevice(device); }

autopilot::PilotDevice Autopilot::Device() const { return hands_.Device(); }

bool Autopilot::Choose(sky::Object* button) { return hands_.Choose(button); }

void Autopilot::OnFrame() {
    // Runs before every early return, so the hands get their tick even while a screen is up or no
    // scene exists.
    hands_.Tick();
    GameManager* gm = GameManager::instance;
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!gm || !hud) {
        // Forces a fresh Bind when a scene is back, whatever the old handle then says.
        bound_ = false;
        return;
    }
    if (!bound_ || gm != gm_.Get()) Bind(*gm);
    auto& engine = sky::Engine::Get();

    // The screens a player answers.
    if (IsShown(hud->ObjectiveDialogue)) {
        LetGo();
        if (dialogSince_ < 0) dialogSince_ = engine.UnscaledTime();
        // With readingTime 2.5 and a dialog first seen at 100.0, Go is tried from 102.5 on, again
        // each frame while the dialog shows. Unscaled time keeps this running even if the game is
        // paused.
        if (engine.UnscaledTime() - dialogSince_ >= readingTime &&
            hands_.Choose(ButtonIn(hud->ObjectiveDialogue.Get(), "GoButton")))
            SetActivity("starting the level");
        return;
    }
    dialogSince_ = -1;
    if (hud->isFinish || IsShown(hud->finishScreen)) {
        LetGo();
        SetActivity(hud->isFinish ? "level won" : "level lost");
        return;
    }
    // There is no return here: the flight goes on in the same frame as the refuel.
    if (FuelManager* fuel = hud->fuelManagerObj.Get())
        if (!fuel->RefuelButtons.empty() && hands_.Choose(fuel->RefuelButtons.front().Get()))
            SetActivity("refuelling");

    HelicopterController* heli = gm->Helicopter();
    HeliState s;
    // The order matters: the helicopter is checked for null before it is used, and Read comes last
    // because it fills the state that all the steps below rely on.
    if (engine.TimeScale() == 0 || gm->isGameOver || !heli || !heli->GetObject().ActiveInHierarchy() ||
        !s.Read(*heli, engine.DeltaTime())) {
        // Paused, over, or the helicopter is out of play for a moment (a cut scene).
        LetGo();
        return;
    }

    LevelHandler* level = IsShown(gm->LevelSelectionParent) ? nullptr : gm->CurrentLevelHandler();
    // Also true when a level gives way to none or the reverse, so the planner is begun or cleared
    // once per change, before Next is asked for a plan.
    if (level != level_.Get()) {
        level_ = level;
        terrain_.Reset();
        hovering_ = false;
        if (level)
            planner_.Begin(*level, s);
        else
            planner_.Clear();
    }

    Plan plan;
    const autopilot::Pilot pilot{s, *heli, heli->GetObject().GetComponent<sky::Rigidbody>(), terrain_,
                                 engine.DeltaTime()};
    const bool planned = level ? planner_.Next(pilot, plan) : FreeFlight(s, heli->GetObject(), plan);
    if (!planned)
        Hover(s, plan);
    else
        hovering_ = false;
    for (sky::Object* button : plan.taps) hands_.Use(button);
    SetActivity(plan.activity);

    // Must come after the plan, whose goal it looks towards, and before Navigate, which reads the
    // raised height.
    UpdateClearance(s, plan, heli->GetObject());
    plan.leg.minHeight = std::max(plan.leg.minHeight, minHeight_);
    autopilot::Steer steer = autopilot::Navigate(s, plan.leg);
    // Too low for what is ahead: slow down in time to climb over it.
    if (s.position.y < minHeight_ - 1.5f) {
        // At height 20 with 36 needed the climb is allowed 16 / 8 + 0.6 = 2.6 s. With the obstacle
        // 70 m off, forward speed is capped at 60 / 2.6, about 23 m/s; within 10 m of it the cap
        // is zero.
        const float climbTime = (minHeight_ - s.position.y) / 8 + 0.6f;
        steer.forward = std::min(steer.forward, std::max(0.0f, obstacleDistance_ - 10) / climbTime);
    }
    const autopilot::Controls controls = autopilot::Track(s, steer);
    hands_.Apply(controls, heli);
    if (trace && engine.FrameCount() % 30 == 0) {
        char line[320];
        std::snprintf(
            line, sizeof line,
            "autopilot at (%.1f %.1f %.1f) v (%.1f %.1f %.1f) hdg %.0f -> (%.1f %.1f %.1f) min %.1f "
            "want fwd %.1f lat %.1f up %.1f hdg %.0f stick (%.2f %.2f)%s%s%s%s%s",
            s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z, s.heading,
            plan.leg.point.x, plan.leg.point.y, plan.leg.point.z, minHeight_, steer.forward, steer.lateral,
            steer.vertical, steer.heading, controls.stick.x, controls.stick.y, controls.climb ? " climb" : "",
            controls.descend ? " descend" : "", controls.right ? " right" : "", controls.left ? " left" : "",
            s.grounded ? " grounded" : "");
        sky::LogInfo(line);
    }
}

void Autopilot::UpdateClearance(const HeliState& s, const Plan& plan, const sky::Object& heli) {
    // Starts at zero, so the first call looks at once; the next five return early and keep the
    // last figures.
    if (--clearanceCountdown_ > 0) return;
    clearanceCountdown_ = kClearanceEvery;
    const sky::Rigidbody* self = heli.GetComponent<sky::Rigidbody>();
    sky::Vec3 goal = plan.leg.point;
    float endRadius = plan.endRadius;
    const sky::Vec3 toGoal = autopilot::Flat(goal - s.position);
    // A goal 500 m off is cut to a point 220 m along the way. That point is no landing spot, so
    // the end radius is dropped with it.
    if (glm::length(toGoal) > kLookAhead) {
        goal = s.position + glm::normalize(toGoal) * kLookAhead;
        endRadius = 0;
    }
    const auto ahead = terrain_.Along(s.position, goal, endRadius, kCorridor, s.position.y, self);
    const sky::Vec3 drift = autopilot::Flat(s.velocity) * kPredictSeconds;
    // The helicopter may still be sliding in another direction than its goal, so that path is
    // looked at too, with a narrower corridor.
    const auto drifting = terrain_.Along(s.position, s.position + drift, 0, 2, s.position.y, self);
    minHeight_ = std::max(ahead.height, drifting.height) + plan.extraClearance;
    obstacleDistance_ = std::min(ahead.distance, drifting.distance);
    // Over the last part before a landing spot the landing itself keeps the height.
    if (glm::length(toGoal) < endRadius) {
        // Zero leaves the plan's own minimum height in force, and the huge distance lifts the
        // speed cap.
        minHeight_ = 0;
        obstacleDistance_ = 1e9f;
    }
}

void Autopilot::Hover(const HeliState& s, Plan& plan) {
    if (!hovering_) {
        hovering_ = true;
        hoverPoint_ = s.position;
        hoverHeading_ = s.heading;
    }
    plan.leg.point = hoverPoint_;
    plan.leg.hoverHeading = hoverHeading_;
    plan.activity = s.grounded ? "waiting" : "hovering";
}

bool Autopilot::FreeFlight(const HeliState& s, const sky::Object& heli, Plan& plan) {
    if (goToLevel < 0) return false;
    TutorialManager* tutorial = tutorial_.Get();
    // The tutorial waits for each control to be tried: the pilot skips it, as its SKIP does;
    // level 0 follows it.
    if (tutorial && tutorial->Running()) tutorial->Skip();
    // Read after Skip, so a tutorial still marked as started makes the pilot hover instead of
    // flying off.
    if (tutorial && tutorial->isTutorialStarted) return false;
    if (goToLevel == 0 && tutorial && tutorial->GetObject().ActiveInHierarchy()) {
        plan.leg.point = ColliderCentre(tutorial->GetObject());
        plan.leg.arriveSpeed = kTriggerSpeed;
        plan.activity = "flying into the tutorial";
        return true;
    }
    // A level's marker is touched by coming down on top of it.
    for (const auto& handle : markers_) {
        LevelNumberSpawner* marker = handle.Get();
        // Handles are gathered once per scene, so a marker may have gone or been switched off
        // since.
        if (!marker || !marker->GetObject().ActiveInHierarchy() || marker->levelNumber != goToLevel) continue;
        const sky::Vec3 c = ColliderCentre(marker->GetObject());
        const float top = terrain_.TopAt(c.x, c.z, heli.GetComponent<sky::Rigidbody>());
        // Aims at the top surface under the marker's centre, not the centre itself, and replaces
        // the whole plan.
        plan = autopilot::LandOn(sky::Vec3(c.x, top, c.z), s,
                                 "the marker of level " + std::to_string(goToLevel));
        return true;
    }
    // No active marker carries that number: the caller hovers and asks again next frame.
    return false;
}

}  // namespace skylift
