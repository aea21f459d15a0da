// Flies one chase or combat level of the shipped game headless, the way a keyboard player
// would, and writes the keys it pressed as an input script. Replaying that script with the
// real binary (same content, --seed and --headless) wins the level the same way: the level
// tests write a script with it and replay it, so the script always fits the flight model.
//
//   level_pilot LEVEL OUT.txt [--seed N] [--max-frames N]
//
// PILOT_TRACE=1 prints where the helicopter and its target are once a second.
// Exit code 0 once the level is won (the script ends a little after), 1 when it was lost or
// not won in time, 2 for a bad command line.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "loop/Input.h"
#include "missions/ChaseableCar.h"
#include "path/PathFollower.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"

namespace {

using sky::Key;
using sky::Vec3;

constexpr double kFrameTime = 1.0 / 60;

float Yaw(Vec3 forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }
Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

// The keys held this frame.
struct Keys {
    std::map<Key, bool> held;
    void Set(Key k, bool on) { held[k] = on; }
};

// Turns wishes (a heading, a speed, a height, a sideways offset) into held keys. The flight
// model answers slowly: a turn keeps going for about a second after the key is let go, so
// each decision looks at where the helicopter will end up, not where it is.
class Pilot {
public:
    void Read(const sky::Transform& heli, const sky::Rigidbody& body) {
        const float yaw = Yaw(heli.Forward());
        yawRate_ = frames_ > 0 ? sky::WrapAngle180(yaw - yaw_) / float(kFrameTime) : 0;
        yaw_ = yaw;
        position_ = heli.Position();
        velocity_ = body.velocity();
        forward_ = glm::normalize(Flat(heli.Forward()));
        right_ = Vec3(forward_.z, 0, -forward_.x);
        ++frames_;
    }
    float YawError(float wanted) const { return sky::WrapAngle180(wanted - yaw_); }
    void Heading(Keys& keys, float wanted) const {
        const float e = sky::WrapAngle180(wanted - (yaw_ + yawRate_ * 1.0f));
        keys.Set(Key::Right, e > 1.5f);
        keys.Set(Key::Left, e < -1.5f);
    }
    void Speed(Keys& keys, float wanted) const {
        const float v = glm::dot(velocity_, forward_);
        keys.Set(Key::Up, v < wanted - 0.3f);
        keys.Set(Key::Down, v > wanted + 3.0f);
    }
    void Height(Keys& keys, float wanted) const {
        const float e = wanted - (position_.y + velocity_.y * 0.6f);
        keys.Set(Key::W, e > 0.8f);
        keys.Set(Key::S, e < -0.8f);
    }
    /// Strafes towards a point beside the helicopter's line of flight.
    void Sideways(Keys& keys, Vec3 point) const {
        const float e = glm::dot(Flat(point - position_), right_) - glm::dot(velocity_, right_) * 0.5f;
        keys.Set(Key::D, e > 1.5f);
        keys.Set(Key::A, e < -1.5f);
    }
    Vec3 Position() const { return position_; }
    Vec3 Forward() const { return forward_; }

private:
    float yaw_ = 0, yawRate_ = 0;
    Vec3 position_{0}, velocity_{0}, forward_{0, 0, 1}, right_{1, 0, 0};
    int frames_ = 0;
};

/// Where to follow a chased car from: how high above it and how far behind. Over the city's
/// roofs, from further back, so that the car stays in the camera's view.
struct FollowPoint {
    float height, gap;
};
FollowPoint FollowFor(int level, bool police) {
    if (level == 17) return {40, 30};
    return {20, police ? 22.0f : 32.0f};
}

struct Options {
    int level = -1;
    std::string out;
    uint64_t seed = 1;
    int maxFrames = 60 * 240;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--seed" || a == "--max-frames") && i + 1 < argc) {
            const std::string v = argv[++i];
            char* end = nullptr;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (!end || *end || v.empty()) return false;
            if (a == "--seed")
                o.seed = n;
            else
                o.maxFrames = int(n);
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2) return false;
    o.level = std::atoi(rest[0].c_str());
    o.out = rest[1];
    return o.level > 0;
}

/// How high above a tank on the ground the pilot stands off: over the open apron (level 9) low,
/// on the base patrol (level 18) above the hangars it passes.
float AboveTheTank(int level) { return level == 18 ? 18.0f : 6.0f; }

const char* AssetDir() {
    const char* env = std::getenv("SKYLIFT_ASSET_DIR");
    return env && *env ? env : SKY_ASSET_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: level_pilot LEVEL OUT.txt [--seed N] [--max-frames N]\n");
        return 2;
    }
    sky::SetLogToStderr(false);
    char pattern[] = "/tmp/skylift_pilot_XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const std::string dataDir = pattern;

    // The same set-up as a headless run of the game, starting inside the level.
    sky::Random::Global().Seed(o.seed);
    auto& store = sky::SettingsStore::Get();
    store.Open(dataDir);
    store.SetInt("TutorialOver", 1);
    store.SetInt("lastPlayedLevel", o.level);
    int result = 1;
    {
        sky::Engine engine(sky::Engine::Config{AssetDir(), 0.02f, 1.0f / 3.0f});
        engine.SetSceneList({"MainMenu", "Game"});
        sky::AddPhysics(engine);
        sky::UiSystem* ui = sky::AddUi(engine);
        sky::AddAudio(engine, true);
        engine.LoadSceneNow("Game");

        std::ofstream script(o.out);
        script << "# Wins level " << o.level << " with the keyboard; written by level_pilot (seed " << o.seed
               << "). Replay with --headless --seed " << o.seed << ".\n";
        script << "5 press GoButton\n6 release GoButton\n";
        std::map<Key, bool> held;
        Pilot pilot;
        int wonAt = -1, lastFire = -1000;
        const bool trace = std::getenv("PILOT_TRACE") != nullptr;
        for (int f = 0; f < o.maxFrames; ++f) {
            if (f == 5) ui->PressWidget("GoButton");
            if (f == 6) ui->ReleaseWidget("GoButton");

            Keys keys;
            auto* gm = skylift::GameManager::instance;
            auto* hud = skylift::GamePlayUiManager::instance;
            sky::Object* heli = gm ? gm->_player.Get() : nullptr;
            auto* body = heli ? heli->GetComponent<sky::Rigidbody>() : nullptr;
            auto* car = engine.FindComponent<skylift::ChaseableCar>();
            if (f > 10 && heli && body && car && wonAt < 0) {
                pilot.Read(heli->GetTransform(), *body);
                const sky::Transform& t = car->GetTransform();
                const Vec3 target = t.Position();
                if (!car->isTank) {
                    // Follow the car: a point behind it along its heading.
                    auto* path = car->GetObject().GetComponent<sky::PathFollower>();
                    const float carSpeed = path && path->Enabled() && !path->Paused() ? path->speed : 0;
                    const Vec3 heading = glm::normalize(Flat(t.Forward()));
                    const FollowPoint at = FollowFor(o.level, car->isPoliceChase);
                    const Vec3 follow = target - heading * at.gap;
                    const Vec3 toFollow = Flat(follow - pilot.Position());
                    const float along = glm::dot(toFollow, heading);
                    const float far = glm::length(toFollow);
                    const Vec3 aim = far > 25 ? toFollow : heading * 30.0f + toFollow;
                    pilot.Heading(keys, Yaw(aim));
                    // Up to 40 m/s, near the helicopter's top speed, so that it closes on a car at 30.
                    pilot.Speed(keys, std::clamp(carSpeed + 0.7f * (far > 25 ? far : along), 0.0f, 40.0f));
                    pilot.Height(keys, target.y + at.height);
                    if (far < 25) pilot.Sideways(keys, follow);
                } else {
                    // Stand off the target, face it, and fire whenever the lock holds.
                    const Vec3 away = Flat(pilot.Position() - target);
                    const float range = glm::length(away);
                    const float standoff = 34;
                    const Vec3 post = target + (range > 1 ? away / range : Vec3(0, 0, 1)) * standoff;
                    const float yawToTarget = Yaw(-away);
                    pilot.Heading(keys, yawToTarget);
                    pilot.Speed(keys, std::clamp(0.6f * (range - standoff), -8.0f, 25.0f));
                    pilot.Height(keys, target.y + (target.y > 10 ? 0 : AboveTheTank(o.level)));
                    pilot.Sideways(keys, post);
                    const bool aimed = std::abs(pilot.YawError(yawToTarget)) < 12;
                    const bool flying = !engine.FindAllWithTag("Missile").empty();
                    if (car->targetLocked && aimed && !flying && f - lastFire > 20) {
                        keys.Set(Key::Space, true);
                        lastFire = f;
                    }
                }
            }
            if (trace && car && heli && f % 60 == 0)
                std::printf("%5d heli (%.0f %.0f %.0f) target (%.0f %.0f %.0f) distance %.1f%s\n", f,
                            heli->GetTransform().Position().x, heli->GetTransform().Position().y,
                            heli->GetTransform().Position().z, car->GetTransform().Position().x,
                            car->GetTransform().Position().y, car->GetTransform().Position().z, car->distance,
                            car->targetLocked ? " locked" : "");
            if (hud && hud->isFinish && wonAt < 0) wonAt = f;
            if (hud && !hud->isFinish && hud->finishScreen && hud->finishScreen->ActiveInHierarchy()) {
                std::fprintf(stderr, "level %d lost at frame %d\n", o.level, f);
                break;
            }
            for (auto [k, on] : keys.held) {
                if (held[k] == on) continue;
                held[k] = on;
                engine.GetInput().QueueKey(k, on);
                script << f << (on ? " key_down " : " key_up ") << sky::KeyName(k) << "\n";
            }
            // Keys not asked for this frame are let go.
            for (auto& [k, on] : held)
                if (on && !keys.held.count(k)) {
                    on = false;
                    engine.GetInput().QueueKey(k, false);
                    script << f << " key_up " << sky::KeyName(k) << "\n";
                }
            engine.RunFrame(kFrameTime);
            if (wonAt >= 0 && f >= wonAt + 60) {
                const int stars = store.GetInt(skylift::LevelHandler::StarKey(o.level));
                std::printf("level %d won at frame %d with %d stars; script ends at frame %d\n", o.level,
                            wonAt, stars, f);
                script << "# won at frame " << wonAt << "\n";
                result = 0;
                break;
            }
        }
        if (result != 0 && wonAt < 0)
            std::fprintf(stderr, "level %d not won in %d frames\n", o.level, o.maxFrames);
    }
    store.Close();
    std::filesystem::remove_all(dataDir);
    return result;
}
