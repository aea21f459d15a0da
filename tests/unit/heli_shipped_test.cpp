// The helicopter and its cameras in the shipped game scene. Firm landings: the landing gear
// touches down at 7 m/s on every landing place (helipads, apron, runway, the levels' finish
// pads), and the helicopter stays grounded while it rests there, at the surface's height.
// The chase camera: it starts behind the helicopter on whichever pad the game starts, keeps
// the helicopter framed in every manoeuvre, stays out of buildings, and looks down on the
// ground when the helicopter comes down low.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "helicopter/AudioManager.h"
#include "helicopter/CameraBoom.h"
#include "hud/TutorialManager.h"
#include "helicopter/CollisionWarning.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "helicopter/StaticRay.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"

using namespace skylift;

namespace {

constexpr float kStep = 0.02f;
constexpr float kTouchdownSpeed = 7;
// How deep a firm landing may press the gear into a surface, with a margin.
constexpr float kReach = 0.25f;

struct Place {
    std::string name;
    sky::Vec3 min{0}, max{0};  ///< world bounds of what shows the place
};

// Where a player lands: helipads, the apron and runway, and every pad tagged "Finish".
bool IsLandingPlace(const sky::Object& o) {
    const std::string& n = o.Name();
    return o.Tag() == "Finish" || n.find("Helipad") != std::string::npos || n == "Apron" || n == "Runway";
}

// World bounds of a local box (centre, full size) on an object.
void Bounds(const sky::Transform& t, sky::Vec3 centre, sky::Vec3 size, Place& out) {
    out.min = sky::Vec3(1e9f);
    out.max = sky::Vec3(-1e9f);
    for (int i = 0; i < 8; ++i) {
        sky::Vec3 corner = centre + 0.5f * size * sky::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        sky::Vec3 w = t.TransformPoint(corner);
        out.min = glm::min(out.min, w);
        out.max = glm::max(out.max, w);
    }
}

std::vector<Place> LandingPlaces(sky::Engine& engine) {
    std::vector<Place> places;
    engine.ActiveScene().ForEachObject([&](sky::Object& o) {
        if (!IsLandingPlace(o)) return;
        // A pad that moves with a body (a sailing ship's) is not where it was by the time of the
        // landing: it is left out here, as a body under the helicopter is below.
        if (o.GetComponentInParent<sky::Rigidbody>()) return;
        Place p;
        p.name = o.Name();
        if (auto* box = o.GetComponent<sky::BoxCollider>(); box && !box->isTrigger)
            Bounds(o.GetTransform(), box->center, box->size, p);
        else if (auto* mesh = o.GetComponent<sky::MeshRenderer>())
            Bounds(o.GetTransform(), sky::Vec3(0), mesh->size, p);
        else
            return;
        places.push_back(p);
    });
    return places;
}

// Every static solid box in the scene, by its object's name and world bounds.
std::vector<Place> StaticBoxesOf(sky::Engine& engine) {
    std::vector<Place> boxes;
    engine.ActiveScene().ForEachObject([&](sky::Object& o) {
        for (sky::BoxCollider* box : o.GetComponents<sky::BoxCollider>()) {
            if (box->isTrigger || !box->Live() || box->AttachedRigidbody()) continue;
            Place p;
            p.name = o.Name();
            Bounds(o.GetTransform(), box->center, box->size, p);
            boxes.push_back(p);
        }
    });
    return boxes;
}

class Shipped : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        auto& store = sky::SettingsStore::Get();
        for (const char* key : {"SelectedHelicopter", "TutorialOver", "lastPlayedLevel"})
            store.DeleteKey(key);
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_ASSET_DIR, kStep, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        sky::AddUi(*engine);
        sky::AddAudio(*engine, true);
    }

    void TearDown() override { sky::SettingsStore::Get().DeleteKey("TutorialOver"); }

    /// The game scene after its first frame, the helicopter's engine running in the air.
    void LoadGame() {
        Start();
        engine->RunFrame(kStep);       // one physics step: the scene's colliders are in the world
        heli->fansRotationSpeed = 80;  // no spin-up ticks during the tests
        heli->IdleStart();
    }
    /// The game scene after its first frame (of 1/60 s, so that no physics step has run).
    void Start() {
        engine->LoadSceneNow("Game");
        engine->RunFrame(1.0 / 60);
        boxes.clear();
        heli = GameManager::instance->Helicopter();
        ASSERT_NE(heli, nullptr);
    }
    void Seconds(float s) {
        for (int i = 0; i < int(s / kStep + 0.5f); ++i) engine->RunFrame(kStep);
    }
    sky::Transform& Camera() const { return engine->Find("Main Camera")->GetTransform(); }
    sky::Transform& Rig() const { return engine->Find("CameraRig")->GetTransform(); }
    MobileInputController& Stick() const { return *engine->FindComponent<MobileInputController>(); }
    /// Where a point shows in the main camera's view (x and y from -1 to 1, y up) at an aspect.
    sky::Vec2 OnScreen(sky::Vec3 p, float aspect) const {
        auto* cam = engine->Find("Main Camera")->GetComponent<sky::Camera>();
        const glm::vec4 clip = cam->ProjectionMatrix(aspect) * cam->ViewMatrix() * glm::vec4(p, 1);
        if (clip.w <= 0) return sky::Vec2(9);  // behind the camera
        return sky::Vec2(clip.x, clip.y) / clip.w;
    }

    // Drops the helicopter onto the place at a point (fractions of its half extents from its
    // centre): the gear comes down at 7 m/s onto whatever surface is there, then rests 1 s.
    void LandOn(const Place& place, sky::Vec2 at) {
        const sky::Vec3 centre = 0.5f * (place.min + place.max);
        const sky::Vec3 half = 0.5f * (place.max - place.min);
        const sky::Vec3 xz(centre.x + at.x * half.x, 0, centre.z + at.y * half.z);
        SCOPED_TRACE(place.name + " at (" + std::to_string(xz.x) + ", " + std::to_string(xz.z) + ")");

        // The surface under the point; a point where something else stands is skipped.
        sky::RaycastHit hit;
        ASSERT_TRUE(sky::PhysicsWorld::Current()->Raycast(sky::Vec3(xz.x, place.max.y + 30, xz.z),
                                                          sky::Vec3(0, -1, 0), 60, &hit))
            << "nothing to land on";
        if (hit.body || hit.point.y > place.max.y + 0.5f) return;
        const float top = hit.point.y;
        // One surface per place: no other static collider's top lies just under this one,
        // where a gear pressed into the surface would touch it too.
        for (const Place& box : StaticBoxes())
            if (box.name != hit.collider->GetObject().Name() && xz.x > box.min.x && xz.x < box.max.x &&
                xz.z > box.min.z && xz.z < box.max.z && box.max.y < top && box.max.y > top - kReach)
                ADD_FAILURE() << "\"" << box.name << "\" lies " << top - box.max.y << " m under the surface";

        auto* body = heli->GetObject().GetComponent<sky::Rigidbody>();
        // Lifted off the last place, as the level loader does when it moves the helicopter.
        heli->GetTransform().SetPositionAndRotation(sky::Vec3(xz.x, top + 1.2f, xz.z), sky::Quat(1, 0, 0, 0));
        heli->IsOnGround = false;
        int frames = 0;
        for (; frames < 50 && !heli->IsOnGround; ++frames) {
            body->SetVelocity(sky::Vec3(0, -kTouchdownSpeed, 0));
            engine->RunFrame(kStep);
        }
        ASSERT_TRUE(heli->IsOnGround) << "never touched down";
        ++landings;
        int airborne = 0;
        float lowest = top + 10;
        for (int i = 0; i < 50; ++i) {
            engine->RunFrame(kStep);
            if (!heli->IsOnGround) ++airborne;
            lowest = std::min(lowest, heli->GetTransform().Position().y);
        }
        EXPECT_EQ(airborne, 0) << "frames counted as airborne while resting";
        EXPECT_FALSE(GameManager::instance->isGameOver) << "a gear landing is no crash";
        EXPECT_NEAR(heli->GetTransform().Position().y, top, 0.1f) << "rests on the surface";
        EXPECT_GT(lowest, top - 0.2f) << "the gear sank into the surface";
    }

    const std::vector<Place>& StaticBoxes() {
        if (boxes.empty()) boxes = StaticBoxesOf(*engine);
        return boxes;
    }

    void LandEverywhere() {
        const std::vector<Place> places = LandingPlaces(*engine);
        for (const Place& p : places) {
            LandOn(p, sky::Vec2(0, 0));
            LandOn(p, sky::Vec2(0.6f, 0.6f));
            LandOn(p, sky::Vec2(-0.6f, -0.6f));
        }
    }

    std::unique_ptr<sky::Engine> engine;
    HelicopterController* heli = nullptr;
    int landings = 0;
    std::vector<Place> boxes;  ///< of the scene as loaded, found once per load
};

TEST_F(Shipped, FirmLandingsOnEveryLandingPlaceStayGrounded) {
    LoadGame();
    const std::vector<Place> places = LandingPlaces(*engine);
    for (const char* name : {"Apron", "Runway", "Helipad1"})
        EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.name == name; }))
            << name << " is among the landing places";
    LandEverywhere();
    EXPECT_GE(landings, 9);

    // The levels' own landing places (their finish pads), each with its level running.
    const std::vector<std::string> levels = engine->FindComponent<LevelManager>()->_levelPrefabs;
    for (size_t n = 0; n < levels.size(); ++n) {
        if (!std::filesystem::exists(engine->AssetPath("levels", levels[n], ".json"))) continue;
        SCOPED_TRACE("level " + std::to_string(n));
        LoadGame();
        engine->FindComponent<LevelManager>()->StartLevel(int(n));
        sky::SetTimeScale(1);  // past the objective dialog
        engine->RunFrame(kStep);
        for (const Place& p : LandingPlaces(*engine))
            if (p.name.find("Helipad") == std::string::npos && p.name != "Apron" && p.name != "Runway")
                LandOn(p, sky::Vec2(0, 0));
    }
}

}  // namespace

namespace {

TEST_F(Shipped, ACrashIsHeard) {
    LoadGame();
    heli->GameOver();
    sky::AudioSource* crash = AudioManager::instance->_audioSource.Get();
    ASSERT_NE(crash, nullptr);
    EXPECT_TRUE(crash->IsPlaying()) << "the crash sound plays";
    EXPECT_TRUE(sky::AudioClip::Exists(crash->clip)) << crash->clip;
}

// ---- The chase camera

TEST_F(Shipped, TheCameraStartsBehindTheHelicopterOnEveryPad) {
    sky::SettingsStore::Get().SetInt("TutorialOver", 1);  // free flight from a random pad
    std::vector<float> pads;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        sky::Random::Global().Seed(seed);
        Start();  // the first picture comes before the first physics step
        const sky::Vec3 p = heli->GetTransform().Position();
        SCOPED_TRACE("pad at z " + std::to_string(p.z));
        if (std::find(pads.begin(), pads.end(), p.z) == pads.end()) pads.push_back(p.z);
        EXPECT_LT(glm::length(Rig().Position() - p), 0.5f) << "the rig is on the helicopter";
        const sky::Vec3 back = Camera().Position() - p;
        EXPECT_LT(glm::dot(back, heli->GetTransform().Forward()), -10) << "the camera is behind it";
        EXPECT_GT(back.y, 3);
    }
    EXPECT_EQ(pads.size(), 3u) << "every start pad was tried";
}

TEST_F(Shipped, TheHelicopterStaysFramedInEveryManoeuvre) {
    LoadGame();
    struct Phase {
        const char* what;
        float seconds;
        bool climb, descend, right;
        sky::Vec2 stick;
    } phases[] = {
        {"full climb", 3, true, false, false, {0, 0}},
        {"hover", 1, false, false, false, {0, 0}},
        {"full forward", 4, false, false, false, {0, 1}},
        {"full backward", 6, false, false, false, {0, -1}},
        {"strafe", 2, false, false, true, {0, 0}},
        {"turn", 2, false, false, false, {1, 0}},
        {"forward turn", 3, false, false, false, {-0.7f, 0.7f}},
        {"full descent", 1.5f, false, true, false, {0, 0}},
    };
    for (const Phase& p : phases) {
        heli->isMovingUp = p.climb;
        heli->isMovingDown = p.descend;
        heli->isMovingRight = p.right;
        Stick().PointPosition = p.stick;
        float nearest = 1e9f, farthest = 0, top = -1, bottom = 1, side = 0;
        for (int i = 0; i < int(p.seconds / kStep); ++i) {
            engine->RunFrame(kStep);
            const sky::Vec3 hull = heli->GetTransform().Position() + sky::Vec3(0, 1.2f, 0);
            const float d = glm::length(Camera().Position() - hull);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            for (float aspect : {4.0f / 3, 21.0f / 9}) {
                const sky::Vec2 s = OnScreen(hull, aspect);
                top = std::max(top, s.y);
                bottom = std::min(bottom, s.y);
                side = std::max(side, std::abs(s.x));
            }
        }
        SCOPED_TRACE(p.what);
        // Clear of the gauges along the top and of the controls along the bottom.
        EXPECT_LT(top, 0.45f) << "too high in the picture";
        EXPECT_GT(bottom, -0.6f) << "too low in the picture";
        EXPECT_LT(side, 0.5f) << "too far to the side";
        EXPECT_GT(nearest, 11) << "the camera closed in";
        EXPECT_LT(farthest, 24) << "the camera fell behind";
    }
    EXPECT_FALSE(GameManager::instance->isGameOver);
}

TEST_F(Shipped, TheCameraStaysOutOfBuildings) {
    LoadGame();
    const std::vector<Place>& boxes = StaticBoxes();
    auto inside = [&](sky::Vec3 p) -> std::string {
        for (const Place& b : boxes)
            if (glm::all(glm::greaterThan(p, b.min - 0.2f)) && glm::all(glm::lessThan(p, b.max + 0.2f)))
                return b.name;
        return "";
    };
    // Backing slowly towards a hangar's wall, and hovering in front of it: the camera behind
    // the helicopter would be inside the hangar.
    heli->GetTransform().SetPositionAndRotation(sky::Vec3(-118, 6, 20),
                                                sky::EulerToQuat(sky::Vec3(0, 90, 0)));
    engine->FindComponent<FollowTargetCamera>()->Snap();
    auto* body = heli->GetObject().GetComponent<sky::Rigidbody>();
    for (int i = 0; i < 150; ++i) {
        if (i < 75) body->SetVelocity(sky::Vec3(-6, 0, 0));
        engine->RunFrame(kStep);
        const sky::Vec3 cam = Camera().Position();
        ASSERT_EQ(inside(cam), "") << "frame " << i << ": the camera is inside";
        const sky::Vec3 focus = Rig().Position() + sky::Vec3(0, 1.5f, 0);
        EXPECT_FALSE(StaticRaycast(focus, cam - focus, glm::length(cam - focus)))
            << "frame " << i << ": a wall hides the helicopter";
    }
    EXPECT_LT(heli->GetTransform().Position().x, -126) << "it did come close to the wall";
    EXPECT_GT(glm::length(Camera().Position() - Rig().Position()), 4)
        << "the camera came closer, not onto the helicopter";

    // Away from the wall the camera goes back to its place.
    heli->GetTransform().SetPosition(sky::Vec3(-60, 40, 20));
    Seconds(1);
    EXPECT_GT(glm::length(Camera().Position() - Rig().Position()), 14);
}

TEST_F(Shipped, TheCameraLooksDownOnThePadBelowWhileComingDownLow) {
    LoadGame();
    auto* boom = engine->FindComponent<CameraBoom>();
    auto* body = heli->GetObject().GetComponent<sky::Rigidbody>();
    const sky::Vec3 pad(-75, 0.3f, -40);
    struct Case {
        const char* what;
        float height;
        sky::Vec3 velocity;
        bool landingView;
    } cases[] = {
        {"hovering 10 m over the pad", 10, {0, 0, 0}, true},
        {"coming down at 20 m", 20, {4, -3, 0}, true},
        {"high above it", 60, {0, 0, 0}, false},
        {"passing low and fast", 10, {20, 0, 0}, false},
        {"climbing away", 10, {0, 4, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heli->GetTransform().SetPosition(pad + sky::Vec3(0, c.height, 0));
        heli->IsOnGround = false;
        engine->FindComponent<FollowTargetCamera>()->Snap();
        boom->landing = 0;
        for (int i = 0; i < 50; ++i) {
            body->SetVelocity(c.velocity);
            heli->GetTransform().SetPosition(pad + sky::Vec3(0, c.height, 0));
            engine->RunFrame(kStep);
        }
        EXPECT_EQ(boom->landing, c.landingView ? 1.0f : 0.0f);
        if (c.landingView) {
            const sky::Vec2 s = OnScreen(pad, 16.0f / 9);
            EXPECT_GT(s.y, -0.85f) << "the pad is in view";
            EXPECT_LT(OnScreen(heli->GetTransform().Position(), 16.0f / 9).y, 0.45f)
                << "and so is the helicopter";
        }
    }
    // Landed, the view goes back to normal.
    heli->GetTransform().SetPosition(pad + sky::Vec3(0, 1, 0));
    for (int i = 0; i < 50 && !heli->IsOnGround; ++i) {
        body->SetVelocity(sky::Vec3(0, -3, 0));
        engine->RunFrame(kStep);
    }
    ASSERT_TRUE(heli->IsOnGround);
    Seconds(1);
    EXPECT_EQ(boom->landing, 0);

    // While the tutorial runs (hovering low in its ring, its card over the top of the view),
    // the view stays normal so that the helicopter shows below the card.
    auto* tutorial = engine->FindComponent<TutorialManager>();
    ASSERT_TRUE(tutorial);
    tutorial->fileDataArray = {"Welcome aboard.", "Hold climb to climb."};
    tutorial->StartRoutine(tutorial->StartTutorial());
    heli->IsOnGround = false;
    for (int i = 0; i < 50; ++i) {
        body->SetVelocity(sky::Vec3(0));
        heli->GetTransform().SetPosition(pad + sky::Vec3(0, 10, 0));
        engine->RunFrame(kStep);
    }
    ASSERT_TRUE(tutorial->Running());
    EXPECT_EQ(boom->landing, 0);
}

}  // namespace

namespace {

// ---- The warning before a crash into a building

TEST_F(Shipped, AWarningFlashesAndSoundsBeforeTheHullHitsABuildingAtCrashSpeed) {
    LoadGame();
    auto* warning = heli->GetObject().GetComponent<CollisionWarning>();
    ASSERT_NE(warning, nullptr);
    ASSERT_TRUE(warning->warningSign);
    auto* body = heli->GetObject().GetComponent<sky::Rigidbody>();
    // Towards the east wall of a hangar (x = -138), beside its vault where its roof is flat at
    // 20 m, from 30 m away.
    struct Case {
        const char* what;
        float height;
        sky::Vec3 velocity;
        bool warns;
    } cases[] = {
        {"at crash speed into the wall", 8, {-12, 0, 0}, true},
        {"just under the roof's edge", 19.6f, {-12, 0, 0}, true},
        {"just over the roof", 20.6f, {-12, 0, 0}, false},
        {"slow enough for the hull", 8, {-6, 0, 0}, false},
        {"along the wall", 8, {0, 0, 12}, false},
        {"coming down fast onto the roof", 35, {-4, -12, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float startX = c.height > 30 ? -160 : -108;
        heli->GetTransform().SetPositionAndRotation(sky::Vec3(startX, c.height, 40),
                                                    sky::EulerToQuat(sky::Vec3(0, 90, 0)));
        heli->IsOnGround = false;
        Seconds(0.5f);  // any earlier warning dies away
        bool warned = false, flashed = false, sounded = false;
        float warnedAt = 0;
        for (int i = 0; i < 100 && !warned; ++i) {
            body->SetVelocity(c.velocity);
            engine->RunFrame(kStep);
            const sky::Vec3 p = heli->GetTransform().Position();
            if (p.x < -133 || (p.y < 21.5f && c.height > 30)) break;  // stop short of the wall and the roof
            if (warning->warning) {
                warned = true;
                warnedAt = p.x - (-138);
                // The sign flashes over the next half second, and the tone plays.
                for (int k = 0; k < 25; ++k) {
                    body->SetVelocity(sky::Vec3(0));
                    engine->RunFrame(kStep);
                    flashed |= warning->warningSign->ActiveInHierarchy();
                    sounded |= heli->GetObject().GetComponents<sky::AudioSource>().back()->IsPlaying();
                }
            }
        }
        EXPECT_EQ(warned, c.warns);
        EXPECT_FALSE(GameManager::instance->isGameOver) << "stopped short";
        if (c.warns) {
            EXPECT_GT(warnedAt, 8) << "in time to react";
            EXPECT_TRUE(flashed) << "the HUD sign flashes";
            EXPECT_TRUE(sounded) << "the alarm sounds";
            body->SetVelocity(sky::Vec3(0));
            Seconds(0.5f);
            EXPECT_FALSE(warning->warning) << "stopped, the warning ends";
            EXPECT_FALSE(warning->warningSign->ActiveSelf());
        }
    }
}

}  // namespace
