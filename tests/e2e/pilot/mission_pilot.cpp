// mission_pilot: flies one rescue, fire, cargo or oxygen level of the shipped game from a fresh
// start, the way a keyboard player would: up from the helipad, into the level's marker, Go on
// the objective dialog, then the mission, pressing the HUD's buttons by name. It writes what it
// pressed as an input script, which the level tests replay with the real binary (same content,
// --seed 1, --headless, an empty settings folder); written afresh for every run, the script
// always fits the flight model and the world as they are.
//
//   mission_pilot LEVEL OUT.txt [--in-level]   (levels 2-4, 6, 7, 10-13, 15, 16 and 19-22)
//
// With --in-level the flight starts inside the level, as a player resuming it would (the
// settings hold "TutorialOver" 1 and "lastPlayedLevel" LEVEL): for levels whose marker lies far
// from the airfield, so that the test flies the level and not the way there.
//
// PILOT_TRACE=1 prints where the helicopter is twice a second.
//
// Exit code 0 once the level is won with its star, 1 when it was lost or not won in time, 2 for
// a bad command line.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "path/PathFollower.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"

using namespace sky;
using namespace skylift;

namespace {

constexpr double kFrameTime = 1.0 / 60;
constexpr int kMaxFrames = 60 * 60 * 4;

float Wrap180(float degrees) {
    while (degrees >= 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

class Pilot {
public:
    explicit Pilot(Engine& engine) : engine_(engine) { ui_ = engine.FindSystem<UiSystem>(); }

    // ---- what the game shows
    GameManager* Gm() const { return GameManager::instance; }
    GamePlayUiManager* Hud() const { return GamePlayUiManager::instance; }
    Object* Heli() const { return Gm() ? Gm()->_player.Get() : nullptr; }
    HelicopterController* Ctl() const { return Gm() ? Gm()->Helicopter() : nullptr; }
    LevelHandler* Level() const { return GameManager::CurrentLevel(); }
    Vec3 Pos() const { return Heli()->GetTransform().Position(); }
    Vec3 Vel() const { return Heli()->GetComponent<Rigidbody>()->velocity(); }
    float Yaw() const { return Heli()->GetTransform().EulerAngles().y; }
    bool Flying() const { return Heli() && Heli()->ActiveInHierarchy(); }
    bool Shown(const Handle<Object>& o) const { return o && o->ActiveInHierarchy(); }
    Object* Find(const std::string& name) const { return engine_.Find(name); }
    /// An object of the level in play by name, however deep (the world has names of its own).
    Object* InLevel(const std::string& name) const {
        std::function<Object*(Transform&)> search = [&](Transform& t) -> Object* {
            for (size_t i = 0; i < t.ChildCount(); ++i) {
                Transform& child = *t.Child(i);
                if (child.GetObject().MarkedForRemoval()) continue;
                if (child.GetObject().Name() == name) return &child.GetObject();
                if (Object* o = search(child)) return o;
            }
            return nullptr;
        };
        return Level() ? search(Level()->GetTransform()) : nullptr;
    }

    // ---- one frame: the keys wanted now become key events, then the game runs the frame
    void Want(Key k) { wanted_.insert(k); }
    void Press(const std::string& widget) { press_ = widget; }

    void Frame() {
        for (Key k : std::set<Key>(held_))
            if (!wanted_.count(k)) Emit(k, false);
        for (Key k : wanted_)
            if (!held_.count(k)) Emit(k, true);
        if (!release_.empty()) {
            script_ += std::to_string(frame_) + " release " + release_ + "\n";
            ui_->ReleaseWidget(release_);
            release_.clear();
        }
        if (!press_.empty()) {
            script_ += std::to_string(frame_) + " press " + press_ + "\n";
            ui_->PressWidget(press_);
            release_ = press_;
            press_.clear();
        }
        wanted_.clear();
        engine_.RunFrame(kFrameTime);
        ++frame_;
    }
    int FrameNumber() const { return frame_; }
    const std::string& Script() const { return script_; }

    // ---- controllers: each sets the keys for this frame
    /// Holds an altitude.
    void Altitude(float y, float maxUp = 8, float maxDown = 6) {
        const float want = Clamp(1.2f * (y - Pos().y), -maxDown, maxUp);
        const float vy = Vel().y;
        if (vy < want - 0.3f) Want(Key::W);
        if (vy > want + 0.3f && !Ctl()->IsOnGround) Want(Key::S);
    }
    /// Turns towards a point; true when the nose is within `within` degrees of it.
    bool Face(Vec3 target, float within = 4) {
        const Vec3 d = target - Pos();
        if (d.x * d.x + d.z * d.z < 1) return true;
        const float bearing = glm::degrees(std::atan2(d.x, d.z));
        const float error = Wrap180(bearing - Yaw());
        const float coast = 50 * Ctl()->hTilt.x;  // how far the turn carries on when let go
        if (error - coast > 1.5f) Want(Key::Right);
        if (error - coast < -1.5f) Want(Key::Left);
        return std::abs(error) < within;
    }
    /// Flies to a point: turns, speeds up, slows down by the distance; true when there.
    bool FlyTo(Vec3 target, float radius, float maxSpeed = 30) {
        Altitude(target.y);
        const Vec3 d = target - Pos();
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        if (distance < 25) return Hover(target, radius, std::min(maxSpeed, 8.0f));
        const bool facing = Face(target, 25);
        const float yaw = glm::radians(Yaw());
        const Vec3 fwd(std::sin(yaw), 0, std::cos(yaw));
        const float v = glm::dot(Vel(), fwd);
        const float want = facing ? std::min(maxSpeed, 1.1f * distance) : 0.0f;
        if (v < want - 0.5f) Want(Key::Up);
        if (v > want + 3) Want(Key::Down);
        return false;
    }
    /// Holds a point with forward, back and sideways moves at the heading it has; true when
    /// within `radius` (and 1.5 m in height) and nearly still.
    bool Hover(Vec3 target, float radius, float maxSpeed = 6, bool holdHeight = true) {
        if (holdHeight) Altitude(target.y);
        const float yaw = glm::radians(Yaw());
        const Vec3 fwd(std::sin(yaw), 0, std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
        const Vec3 d = target - Pos();
        const Vec3 v = Vel();
        const float wantF = Clamp(0.8f * glm::dot(d, fwd), -maxSpeed, maxSpeed);
        const float wantR = Clamp(0.8f * glm::dot(d, right), -maxSpeed, maxSpeed);
        if (glm::dot(v, fwd) < wantF - 0.4f) Want(Key::Up);
        if (glm::dot(v, fwd) > wantF + 0.4f) Want(Key::Down);
        if (glm::dot(v, right) < wantR - 0.4f) Want(Key::D);
        if (glm::dot(v, right) > wantR + 0.4f) Want(Key::A);
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        return flat < radius && std::abs(d.y) < 1.5f && glm::length(v) < 1.5f;
    }
    /// Sinks at a rate while keeping over a point.
    void Sink(Vec3 point, float rate) {
        Hover(Vec3(point.x, Pos().y, point.z), 1, 3, false);
        if (Vel().y > -rate) Want(Key::S);
    }
    /// Sinks onto what is below a point; true once grounded.
    bool LandAt(Vec3 point) {
        if (Ctl()->IsOnGround) return true;
        Sink(point, 2.5f);
        return false;
    }
    /// Flies at a speed straight through a point (a ring, a star), strafing out any drift so
    /// that the helicopter goes where its nose points; slower while the nose is still turning.
    void Through(Vec3 point, float speed) {
        Altitude(point.y, 10, 8);
        const Vec3 d = point - Pos();
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        // Close in, the bearing swings: keep the heading and fly on.
        const bool facing = distance < 12 || Face(point, 15);
        const float yaw = glm::radians(Yaw());
        const Vec3 fwd(std::sin(yaw), 0, std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
        // Slow enough to make the height on the way: the climb rate is about 7 m/s.
        const float climb = std::abs(point.y - Pos().y);
        const float want = facing ? std::clamp(7 * distance / std::max(climb, 0.1f), 6.0f, speed) : 6.0f;
        const float v = glm::dot(Vel(), fwd);
        if (v < want - 0.5f) Want(Key::Up);
        if (v > want + 2) Want(Key::Down);
        const float side = glm::dot(Vel(), right) - (distance > 12 ? 0.25f * glm::dot(d, right) : 0.0f);
        if (side > 0.6f) Want(Key::A);
        if (side < -0.6f) Want(Key::D);
    }
    /// Holds a point that moves with a velocity (a ship's deck), as Hover does for a still one.
    bool HoverOver(Vec3 target, Vec3 velocity, float radius, bool holdHeight = true) {
        if (holdHeight) Altitude(target.y);
        const float yaw = glm::radians(Yaw());
        const Vec3 fwd(std::sin(yaw), 0, std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
        const Vec3 d = target - Pos();
        const Vec3 v = Vel() - velocity;
        const float wantF = Clamp(0.8f * glm::dot(d, fwd), -8, 8) + glm::dot(velocity, fwd);
        const float wantR = Clamp(0.8f * glm::dot(d, right), -8, 8) + glm::dot(velocity, right);
        if (glm::dot(Vel(), fwd) < wantF - 0.4f) Want(Key::Up);
        if (glm::dot(Vel(), fwd) > wantF + 0.4f) Want(Key::Down);
        if (glm::dot(Vel(), right) < wantR - 0.4f) Want(Key::D);
        if (glm::dot(Vel(), right) > wantR + 0.4f) Want(Key::A);
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        return flat < radius && std::abs(d.y) < 1.5f && glm::length(v) < 1.5f;
    }

private:
    void Emit(Key k, bool down) {
        script_ += std::to_string(frame_) + (down ? " key_down " : " key_up ") + KeyName(k) + "\n";
        engine_.GetInput().QueueKey(k, down);
        if (down)
            held_.insert(k);
        else
            held_.erase(k);
    }

    Engine& engine_;
    UiSystem* ui_ = nullptr;
    std::set<Key> wanted_, held_;
    std::string press_, release_;
    std::string script_;
    int frame_ = 0;
};

/// One step of a flight: called every frame until it says it is done.
using Task = std::function<bool(Pilot&)>;

Task Until(std::function<bool(Pilot&)> done, std::function<void(Pilot&)> fly = {}) {
    return [done, fly](Pilot& p) {
        if (done(p)) return true;
        if (fly) fly(p);
        return false;
    };
}

Task Wait(int frames) {
    auto left = std::make_shared<int>(frames);
    return [left](Pilot&) { return --*left < 0; };
}

Task PressWidget(std::string name) {
    return [name](Pilot& p) {
        p.Press(name);
        return true;
    };
}

Task Climb(float y) {
    return Until([y](Pilot& p) { return p.Pos().y > y - 1.5f; }, [y](Pilot& p) { p.Altitude(y, 10); });
}

Task FlyTo(Vec3 target, float radius = 4, float maxSpeed = 30) {
    return [=](Pilot& p) { return p.FlyTo(target, radius, maxSpeed); };
}

Task HoverAt(Vec3 target, float radius) {
    return [=](Pilot& p) { return p.Hover(target, radius); };
}

Task LandAt(Vec3 point) {
    return [=](Pilot& p) { return p.LandAt(point); };
}

/// Lifts off, flies into the level's marker pillar from the side at a crawl, and starts the
/// level with the objective dialog's Go button.
std::vector<Task> EnterLevel(Vec3 marker) {
    const Vec3 pillar = marker + Vec3(0, 14, 0);
    auto approach = std::make_shared<Vec3>();
    return {
        Climb(40),
        [=](Pilot& p) {
            Vec3 d = pillar - p.Pos();
            d.y = 0;
            *approach = pillar - glm::normalize(d) * 30.0f + Vec3(0, 26, 0);
            return true;
        },
        [=](Pilot& p) { return p.FlyTo(*approach, 3); },
        [=](Pilot& p) { return p.FlyTo(*approach - Vec3(0, 26, 0), 2, 4); },
        Until([](Pilot& p) { return p.Shown(p.Hud()->ObjectiveDialogue); },
              [=](Pilot& p) {
                  p.Face(pillar);
                  p.Altitude(pillar.y);
                  if (glm::dot(p.Vel(), glm::normalize(pillar - p.Pos())) < 3) p.Want(Key::Up);
              }),
        Wait(10),
        PressWidget("GoButton"),
        Wait(5),
    };
}

Task Won() {
    return Until([](Pilot& p) { return p.Hud()->isFinish; });
}

/// Flies at `cruise` to a pad, sinks onto it and waits for the win (the pad is the finish).
std::vector<Task> LandOnTheFinish(Vec3 pad, float cruise) {
    return {
        Climb(cruise),
        FlyTo(Vec3(pad.x, cruise, pad.z), 2, 30),
        Until([=](Pilot& p) { return p.Pos().y < pad.y + 6; }, [=](Pilot& p) { p.Sink(pad, 6); }),
        LandAt(pad),
        Won(),
        Wait(30),
    };
}

/// Crosses the city at `cruise` to the hospital and lands on its roof helipad (the finish).
std::vector<Task> LandOnTheHospital(float cruise) { return LandOnTheFinish(Vec3(300, 24.3f, 300), cruise); }

/// Hovers over a pick point, lowers the ladder and waits out the pick-up's cut scene.
std::vector<Task> PickUp(Vec3 point) {
    const Vec3 hover = point + Vec3(0, 9, 0);
    return {
        HoverAt(hover, 1.5f),
        Until([](Pilot& p) { return p.Shown(p.Hud()->ladderBtn); }, [=](Pilot& p) { p.Hover(hover, 1); }),
        PressWidget("LadderButton"),
        Until([](Pilot& p) { return !p.Flying(); }, [=](Pilot& p) { p.Hover(hover, 1); }),
        Until([](Pilot& p) { return p.Flying(); }),
    };
}

void Append(std::vector<Task>& to, std::vector<Task> more) {
    for (Task& task : more) to.push_back(std::move(task));
}

std::vector<Task> Level2() {
    const Vec3 roof(570, 48.2f, 570);
    std::vector<Task> t = EnterLevel(Vec3(170, 0, 470));
    Append(t, {
                  Climb(66),
                  FlyTo(Vec3(430, 70, 540), 2.5f, 22),  // the star
                  FlyTo(Vec3(roof.x, 66, roof.z), 3, 25),
              });
    Append(t, PickUp(roof));
    Append(t, LandOnTheHospital(95));
    return t;
}

std::vector<Task> Level3() {
    const Vec3 house(-300, 0, 380);
    std::vector<Task> t = EnterLevel(Vec3(-180, 0, 300));
    std::vector<Task> rest{
        FlyTo(Vec3(-430, 14, 470), 2.5f, 20),  // the star, low over the lake
        HoverAt(Vec3(-460, 8, 490), 3),
        Until([](Pilot& p) { return p.Hud()->waterfillCount >= 100; },
              [](Pilot& p) { p.Hover(Vec3(-460, 8, 490), 3); }),
        Climb(24),
        FlyTo(Vec3(house.x, 24, house.z), 2, 20),
        HoverAt(Vec3(house.x, 24, house.z), 1.5f),
        Until([](Pilot& p) { return p.Shown(p.Hud()->waterreleaseBtn); },
              [=](Pilot& p) { p.Hover(Vec3(house.x, 24, house.z), 1); }),
        PressWidget("WaterButton"),
        Until([](Pilot& p) { return p.Hud()->isFinish; },
              [=](Pilot& p) { p.Hover(Vec3(house.x, 24, house.z), 1); }),
        Wait(30),
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

std::vector<Task> Level4() {
    const float cx[] = {710, 790, 870}, dx[] = {730, 800, 870};
    std::vector<Task> t = EnterLevel(Vec3(570, 0, -580));
    for (int i = 0; i < 3; ++i) {
        const Vec3 box(cx[i], 2.6f, -540), pad(dx[i], 0.3f, -650);
        auto taken = [](Pilot& p) { return p.Ctl()->isMagnetOn; };
        auto counted = [i](Pilot& p) { return p.Level()->currentContainer > i; };
        std::vector<Task> run{
            FlyTo(Vec3(box.x, 16, box.z), 1.5f, 20),
            HoverAt(Vec3(box.x, 14, box.z), 0.8f),
            Until(taken, [=](Pilot& p) { p.Sink(box, 1.5f); }),
            Climb(17),
        };
        if (i == 0) run.push_back(FlyTo(Vec3(800, 22, -595), 2, 15));  // the star
        std::vector<Task> drop{
            FlyTo(Vec3(pad.x, 17, pad.z), 1.5f, 15),
            HoverAt(Vec3(pad.x, 13, pad.z), 1),
            Until(counted, [=](Pilot& p) { p.Sink(pad, 1.5f); }),
            Climb(16),
        };
        run.insert(run.end(), drop.begin(), drop.end());
        t.insert(t.end(), run.begin(), run.end());
    }
    const Vec3 finish(930, 0.4f, -590);
    std::vector<Task> rest{
        FlyTo(Vec3(finish.x, 12, finish.z), 1.5f, 15),
        HoverAt(Vec3(finish.x, 8, finish.z), 1),
        LandAt(finish),
        Won(),
        Wait(30),
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

/// Lands on an oxygen pad from `cruise`, rests there while the cylinders are loaded, climbs off.
std::vector<Task> LoadOxygen(Vec3 pad, float cruise) {
    return {
        Climb(cruise),
        FlyTo(Vec3(pad.x, cruise, pad.z), 1.5f, 25),
        Until([=](Pilot& p) { return p.Pos().y < pad.y + 10; }, [=](Pilot& p) { p.Sink(pad, 6); }),
        HoverAt(Vec3(pad.x, pad.y + 6, pad.z), 1),
        LandAt(pad),
        // Resting: held still while the cylinders are loaded, then free again.
        Until([](Pilot& p) { return p.Heli()->GetComponent<Rigidbody>()->isKinematic; }),
        Until([](Pilot& p) { return !p.Heli()->GetComponent<Rigidbody>()->isKinematic; }),
        Climb(pad.y + 22),
    };
}

std::vector<Task> Level7() {
    const Vec3 padA(120, 0.3f, 250), padB(110, 0.3f, 560);
    std::vector<Task> t = EnterLevel(Vec3(130, 0, 40));
    Append(t, LoadOxygen(padA, 10));
    t.push_back(FlyTo(Vec3(115, 22, 405), 2.5f, 20));  // the star
    Append(t, LoadOxygen(padB, 10));
    Append(t, LandOnTheHospital(70));
    return t;
}

// Ring and ship levels, flown from their start points (--in-level).

/// The objective dialog of a resumed level: Go.
std::vector<Task> StartInLevel() { return {Wait(5), PressWidget("GoButton"), Wait(5)}; }

/// Through the level's ring number n (the ring is gone once it has counted).
Task ThroughRing(int n, float speed) {
    const std::string name = "Ring" + std::to_string(n);
    return [=](Pilot& p) {
        Object* ring = p.InLevel(name);
        if (!ring) return true;
        p.Through(ring->GetTransform().Position(), speed);
        return false;
    };
}

/// Through the level's collectable star, wherever it is; a star that sails on a ship is met
/// where it will be when the helicopter gets there.
Task TakeStar(float speed) {
    auto last = std::make_shared<std::optional<Vec3>>();
    return [=](Pilot& p) {
        Object* star = p.InLevel("CollectableStar");
        if (p.Level()->collectedStar || !star) return true;
        const Vec3 at = star->GetTransform().Position();
        const Vec3 velocity = *last ? (at - **last) / float(kFrameTime) : Vec3(0);
        *last = at;
        const float eta = glm::length(at - p.Pos()) / speed;
        p.Through(at + velocity * eta, speed);
        return false;
    };
}

/// Every ring in order, the star after ring `starAfter`, then down on the finish pad.
std::vector<Task> RingRun(int rings, int starAfter, Vec3 finish, float speed) {
    std::vector<Task> t = StartInLevel();
    for (int n = 1; n <= rings; ++n) {
        t.push_back(ThroughRing(n, speed));
        if (n == starAfter) t.push_back(TakeStar(speed * 0.7f));
    }
    std::vector<Task> land{
        FlyTo(Vec3(finish.x, finish.y + 12, finish.z), 1.5f, 20),
        HoverAt(Vec3(finish.x, finish.y + 8, finish.z), 1),
        LandAt(finish),
        Won(),
        Wait(30),
    };
    t.insert(t.end(), land.begin(), land.end());
    return t;
}

/// Where a sailing ship's finish pad is, and how fast it moves.
struct Deck {
    Vec3 pad{0}, velocity{0};
};

Deck DeckOf(Pilot& p, const std::string& ship) {
    Deck d;
    Object* o = p.InLevel(ship);
    if (!o) return d;
    if (Transform* pad = o->GetTransform().Find("FinishHelipad")) d.pad = pad->Position();
    auto* path = o->GetComponent<PathFollower>();
    if (path && path->Enabled() && !path->Paused() && !path->Finished())
        d.velocity = o->GetTransform().Forward() * path->speed;
    return d;
}

/// Catches up with a sailing ship, holds `height` over its helipad facing the way it sails,
/// and sinks onto the deck with it.
std::vector<Task> LandOnShip(std::string ship, float height) {
    return {
        Until(
            [=](Pilot& p) {
                const Vec3 d = DeckOf(p, ship).pad - p.Pos();
                return d.x * d.x + d.z * d.z < 30 * 30;
            },
            [=](Pilot& p) {
                const Deck deck = DeckOf(p, ship);
                p.FlyTo(deck.pad + deck.velocity * 4.0f + Vec3(0, height, 0), 2, 30);
            }),
        [=](Pilot& p) {
            const Deck deck = DeckOf(p, ship);
            p.Face(deck.pad + deck.velocity * 10.0f);
            // Keys held on and off trail a moving point by a metre or two: near enough.
            return p.HoverOver(deck.pad + Vec3(0, height, 0), deck.velocity, 3);
        },
        [=](Pilot& p) {
            if (p.Ctl()->IsOnGround) return true;
            const Deck deck = DeckOf(p, ship);
            p.Face(deck.pad + deck.velocity * 10.0f);
            p.HoverOver(Vec3(deck.pad.x, p.Pos().y, deck.pad.z), deck.velocity, 1, false);
            if (p.Vel().y > -2.5f) p.Want(Key::S);
            return false;
        },
        Won(),
        Wait(30),
    };
}

std::vector<Task> Level6() {
    std::vector<Task> t = StartInLevel();
    t.push_back(Climb(16));
    t.push_back(TakeStar(16));
    t.push_back(Climb(20));
    for (Task& task : LandOnShip("CargoShip", 10)) t.push_back(std::move(task));
    return t;
}

std::vector<Task> Level15() {
    std::vector<Task> t = StartInLevel();
    t.push_back(Climb(32));
    t.push_back(TakeStar(25));
    for (Task& task : LandOnShip("Tanker", 10)) t.push_back(std::move(task));
    return t;
}

std::vector<Task> Level10() { return RingRun(8, 4, Vec3(990, 0.4f, 1320), 30); }
std::vector<Task> Level19() { return RingRun(8, 4, Vec3(-1100, 0.4f, 585), 30); }

// Rescue, fire, cargo and oxygen levels, flown from their start points (--in-level).

// From the canyon's mouth at the highway pass up its floor to the first climber, up for the star,
// down to the rock shelf on the east wall, out of the canyon's north end to the rescue post.
std::vector<Task> Level11() {
    const Vec3 canyon(-1100, 0.05f, -250), shelf(-1074, 30.05f, 130);
    std::vector<Task> t = StartInLevel();
    Append(t, {FlyTo(Vec3(canyon.x, 25, canyon.z), 2, 25)});
    Append(t, PickUp(canyon));
    Append(t, {Climb(75), FlyTo(Vec3(-1100, 75, -40), 2.5f, 20),  // the star
               FlyTo(Vec3(-1100, 50, 100), 3, 20), FlyTo(Vec3(shelf.x, 40, shelf.z), 1.5f, 10)});
    Append(t, PickUp(shelf));
    Append(t, LandOnTheFinish(Vec3(-1100, 0.3f, 676), 40));
    return t;
}

// In a storm: the tank filled at the lake, the star over the forest's edge, then the stream
// held on the forest fire.
std::vector<Task> Level12() {
    const Vec3 fill(-500, 8, 540), fire(-640, 32, 860);
    std::vector<Task> t = StartInLevel();
    Append(
        t,
        {FlyTo(fill, 3, 25), HoverAt(fill, 3),
         Until([](Pilot& p) { return p.Hud()->waterfillCount >= 100; }, [=](Pilot& p) { p.Hover(fill, 3); }),
         Climb(40), FlyTo(Vec3(-520, 40, 760), 2.5f, 20),  // the star
         FlyTo(fire, 2, 20), HoverAt(fire, 1.5f),
         Until([](Pilot& p) { return p.Shown(p.Hud()->waterreleaseBtn); },
               [=](Pilot& p) { p.Hover(fire, 1); }),
         PressWidget("WaterButton"),
         Until([](Pilot& p) { return p.Hud()->isFinish; }, [=](Pilot& p) { p.Hover(fire, 1); }), Wait(30)});
    return t;
}

// The tank filled at the basin on the quay, over the crane for the star, round the crane's legs
// to the burning ship and the stream held on its deck.
std::vector<Task> Level21() {
    const Vec3 fill(1005, 9, -400), fire(1062, 26, -283);
    std::vector<Task> t = StartInLevel();
    Append(
        t,
        {FlyTo(fill, 2, 20), HoverAt(fill, 2),
         Until([](Pilot& p) { return p.Hud()->waterfillCount >= 100; }, [=](Pilot& p) { p.Hover(fill, 2); }),
         Climb(44), FlyTo(Vec3(1052, 44, -340), 2.5f, 15),  // the star
         FlyTo(Vec3(fire.x, 44, fire.z), 2, 15), HoverAt(fire, 1.5f),
         Until([](Pilot& p) { return p.Shown(p.Hud()->waterreleaseBtn); },
               [=](Pilot& p) { p.Hover(fire, 1); }),
         PressWidget("WaterButton"),
         Until([](Pilot& p) { return p.Hud()->isFinish; }, [=](Pilot& p) { p.Hover(fire, 1); }), Wait(30)});
    return t;
}

/// Takes a container on the magnet (`top` is its top face) and sets it down on `drop` until
/// the level has counted `count` containers.
std::vector<Task> Deliver(Vec3 top, Vec3 drop, int count) {
    auto taken = [](Pilot& p) { return p.Ctl()->isMagnetOn; };
    auto counted = [count](Pilot& p) { return p.Level()->currentContainer >= count; };
    return {FlyTo(Vec3(top.x, 16, top.z), 1.5f, 25),
            HoverAt(Vec3(top.x, 14, top.z), 0.8f),
            Until(taken, [=](Pilot& p) { p.Sink(top, 1.5f); }),
            Climb(17),
            FlyTo(Vec3(drop.x, 17, drop.z), 1.5f, 25),
            HoverAt(Vec3(drop.x, 14, drop.z), 0.8f),
            Until(counted, [=](Pilot& p) { p.Sink(drop, 1.5f); }),
            Climb(17)};
}

/// Every container onto its drop in turn, `detour` after the first one, then down on the finish
/// pad.
std::vector<Task> CargoRun(const std::vector<std::pair<Vec3, Vec3>>& deliveries, std::vector<Task> detour,
                           Vec3 finish) {
    std::vector<Task> t = StartInLevel();
    for (size_t i = 0; i < deliveries.size(); ++i) {
        Append(t, Deliver(deliveries[i].first, deliveries[i].second, int(i) + 1));
        if (i == 0) Append(t, std::move(detour));
    }
    Append(t, {FlyTo(Vec3(finish.x, 12, finish.z), 1.5f, 15), HoverAt(Vec3(finish.x, 8, finish.z), 1),
               LandAt(finish), Won(), Wait(30)});
    return t;
}

// Each container taken by the magnet from beside the berthed ship and set on a truck's trailer
// on the quay (the star over the ship's deck after the first, then back clear of the cranes'
// legs), then the finish pad.
std::vector<Task> Level13() {
    std::vector<std::pair<Vec3, Vec3>> deliveries;
    for (float i = 0; i < 4; ++i)
        deliveries.push_back({Vec3(1020, 3.0f, -490 - 15 * i), Vec3(986.6f, 1.85f, -560 - 15 * i)});
    return CargoRun(deliveries, {FlyTo(Vec3(1062, 16, -512), 2, 10), FlyTo(Vec3(1015, 17, -512), 2, 10)},
                    Vec3(1014, 0.8f, -612));
}

// In the yard: the red containers onto the drop pads, the blue ones onto the trucks' trailers,
// in the guide's order (the star over the stacks after the first), then the finish pad.
std::vector<Task> Level22() {
    const Vec3 pad1(780, 0.58f, -634), bed1(858.4f, 1.58f, -634), pad2(780, 0.58f, -670),
        bed2(858.4f, 1.58f, -670);
    return CargoRun({{Vec3(705, 2.74f, -628), pad1},
                     {Vec3(705, 2.74f, -644), bed1},
                     {Vec3(705, 2.74f, -660), pad2},
                     {Vec3(705, 2.74f, -676), bed2}},
                    {FlyTo(Vec3(780, 22, -596), 2, 15)}, Vec3(905, 0.8f, -652));
}

// Oxygen from a pad south of the city, one in the city square and one on a rooftop (the star
// over the street on the way to it), then the hospital's roof.
std::vector<Task> Level16() {
    std::vector<Task> t = StartInLevel();
    Append(t, LoadOxygen(Vec3(430, 0.3f, 110), 10));
    Append(t, LoadOxygen(Vec3(768, 0.59f, 732), 80));
    Append(t, {Climb(75), FlyTo(Vec3(570, 50, 705), 2.5f, 20)});  // the star
    Append(t, LoadOxygen(Vec3(390, 18.41f, 570), 75));
    Append(t, LandOnTheHospital(70));
    return t;
}

/// Crosses the city at `cruise`, sinks onto a rooftop pick point and takes its person aboard.
std::vector<Task> PickUpFromTheRoof(Vec3 roof, float cruise) {
    std::vector<Task> t{
        Climb(cruise),
        FlyTo(Vec3(roof.x, cruise, roof.z), 2, 30),
        Until([=](Pilot& p) { return p.Pos().y < roof.y + 14; }, [=](Pilot& p) { p.Sink(roof, 6); }),
    };
    Append(t, PickUp(roof));
    return t;
}

// In a storm: Tower B's roof, a rooftop north-east of downtown, the star high over the crossing,
// a rooftop west of downtown, then the hospital's roof; above the towers between roofs.
std::vector<Task> Level20() {
    std::vector<Task> t = StartInLevel();
    Append(t, PickUpFromTheRoof(Vec3(660, 36.4f, 390), 60));
    Append(t, PickUpFromTheRoof(Vec3(750, 45.3f, 570), 85));
    Append(t, {Climb(82), FlyTo(Vec3(615, 80, 525), 2.5f, 20)});  // the star
    Append(t, PickUpFromTheRoof(Vec3(480, 20.15f, 390), 85));
    Append(t, LandOnTheHospital(70));
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool inLevel = argc == 4 && std::string(argv[3]) == "--in-level";
    if (argc < 3 || (argc > 3 && !inLevel)) {
        std::fprintf(
            stderr,
            "usage: mission_pilot LEVEL OUT.txt [--in-level]   (levels 2-4, 6, 7, 10-13, 15, 16, 19-22)\n");
        return 2;
    }
    const int level = std::atoi(argv[1]);
    std::vector<Task> tasks = level == 2    ? Level2()
                              : level == 3  ? Level3()
                              : level == 4  ? Level4()
                              : level == 7  ? Level7()
                              : level == 6  ? Level6()
                              : level == 10 ? Level10()
                              : level == 15 ? Level15()
                              : level == 19 ? Level19()
                              : level == 11 ? Level11()
                              : level == 12 ? Level12()
                              : level == 13 ? Level13()
                              : level == 16 ? Level16()
                              : level == 20 ? Level20()
                              : level == 21 ? Level21()
                              : level == 22 ? Level22()
                                            : std::vector<Task>{};
    if (tasks.empty()) {
        std::fprintf(stderr, "mission_pilot: no flight for level %d\n", level);
        return 2;
    }

    SetLogToStderr(false);
    LogCapture log;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() /
        ("mission_pilot_" + std::to_string(getpid()) + "_" + std::to_string(level));
    std::filesystem::remove_all(data);
    SettingsStore::Get().Open(data.string());
    if (inLevel) {
        SettingsStore::Get().SetInt("TutorialOver", 1);
        SettingsStore::Get().SetInt("lastPlayedLevel", level);
    }
    Random::Global().Seed(1);
    int result = 1;
    {
        Engine engine(Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        engine.SetSceneList({"MainMenu", "Game"});
        AddPhysics(engine);
        AddUi(engine);
        AddAudio(engine, true);
        engine.LoadSceneNow("Game");

        Pilot pilot(engine);
        const bool trace = std::getenv("PILOT_TRACE") != nullptr;
        size_t task = 0;
        int wonAt = -1;
        while (task < tasks.size() && pilot.FrameNumber() < kMaxFrames) {
            if (pilot.Gm() && pilot.Gm()->isGameOver && !pilot.Hud()->isFinish) break;
            if (wonAt < 0 && pilot.Hud() && pilot.Hud()->isFinish) wonAt = pilot.FrameNumber();
            while (task < tasks.size() && (!pilot.Flying() ? false : tasks[task](pilot))) {
                ++task;
                std::printf("frame %d: step %zu done at (%.1f, %.1f, %.1f)\n", pilot.FrameNumber(), task,
                            pilot.Pos().x, pilot.Pos().y, pilot.Pos().z);
            }
            // A cut scene hides the helicopter: only the steps that wait for it run.
            if (task < tasks.size() && !pilot.Flying() && tasks[task](pilot)) ++task;
            if (trace && pilot.Flying() && pilot.FrameNumber() % 30 == 0)
                std::printf("%5d at (%.1f, %.1f, %.1f) moving (%.1f, %.1f, %.1f) yaw %.0f, step %zu\n",
                            pilot.FrameNumber(), pilot.Pos().x, pilot.Pos().y, pilot.Pos().z, pilot.Vel().x,
                            pilot.Vel().y, pilot.Vel().z, pilot.Yaw(), task);
            pilot.Frame();
        }
        const bool won = pilot.Hud() && pilot.Hud()->isFinish;
        const int stars = SettingsStore::Get().GetInt(LevelHandler::StarKey(level));
        std::printf("level %d: %s after %d frames, %d stars\n", level, won ? "won" : "not won",
                    pilot.FrameNumber(), stars);
        if (won) {
            std::ofstream out(argv[2]);
            out << "# Level " << level
                << (inLevel ? " flown from its start point" : " flown from a fresh start")
                << " with the keyboard and the HUD's buttons;\n"
                << "# won at frame " << wonAt << " (written by tests/e2e/pilot/mission_pilot.cpp).\n"
                << pilot.Script()
                // The last line marks where the flight ended, so that a replay runs as long.
                << pilot.FrameNumber() << " key_up W\n";
            result = stars == 3 ? 0 : 1;
        } else {
            for (const auto& e : log.Entries())
                if (e.level != LogLevel::Info) std::printf("%s: %s\n", LogLevelName(e.level), e.text.c_str());
        }
    }
    SettingsStore::Get().Close();
    std::filesystem::remove_all(data);
    return result;
}
