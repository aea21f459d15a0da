// The helicopter and its cameras in the shipped game scene. Firm landings: the landing gear
// touches down at 7 m/s on every landing place (helipads, apron, runway, the levels' finish
// pads), and the helicopter stays grounded while it rests there, at the surface's height.
// The chase camera: it starts behind the helicopter on whichever pad the game starts, keeps
// the helicopter framed in every manoeuvre, stays out of buildings, keeps the objective ahead
// in view, and looks down only on a final approach to the place right below, with the
// horizon in the picture. The guide arrow stands ahead of the helicopter in that view.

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
#include "helicopter/CollisionWarning.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "helicopter/StaticRay.h"
#include "hud/GamePlayUiManager.h"
#include "hud/ViewCover.h"
#include "loop/Engine.h"
#include "missions/CurrentObjective.h"
#include "missions/CutSceneCameraDelay.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "render/WorldText.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"
#include "view/CameraBoom.h"
#include "view/GuideArrowMount.h"
#include "view/LevelIntro.h"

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
    void PlayLevel(int level);
    void Hold(sky::Vec3 at, sky::Vec3 velocity, float heading, float seconds);
    float HorizonHeight() const;
    /// (A ring is wider than the helicopter and shows round it: besideHull false.)
    bool InClearViewEverywhere(sky::Vec3 p, bool besideHull = true) const;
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

// A level in play, as after GO, with its opening look at the objective skipped.
void Shipped::PlayLevel(int level) {
    LoadGame();
    engine->FindComponent<LevelManager>()->StartLevel(level);
    GamePlayUiManager::instance->GoBtn();
    auto* intro = engine->FindComponent<LevelIntro>();
    ASSERT_NE(intro, nullptr) << "every level shows where to go";
    for (int i = 0; i < 100 && !intro->Opened(); ++i) engine->RunFrame(kStep);
    ASSERT_TRUE(intro->Opened());
    intro->Skip();
    engine->RunFrame(kStep);
    ASSERT_FALSE(CutSceneCameraOn());
}

// Holds the helicopter at a point with a velocity for a while, as a pilot hovering or flying
// through there would.
void Shipped::Hold(sky::Vec3 at, sky::Vec3 velocity, float heading, float seconds) {
    auto* body = heli->GetObject().GetComponent<sky::Rigidbody>();
    heli->GetTransform().SetPositionAndRotation(at, sky::EulerToQuat(sky::Vec3(0, heading, 0)));
    heli->IsOnGround = false;
    engine->FindComponent<FollowTargetCamera>()->Snap();
    for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) {
        body->SetVelocity(velocity);
        heli->GetTransform().SetPosition(at);
        engine->RunFrame(kStep);
    }
}

// Where the horizon straight ahead shows in the picture (-1 the bottom edge, 1 the top), the
// same at every aspect.
float Shipped::HorizonHeight() const {
    auto* cam = engine->Find("Main Camera")->GetComponent<sky::Camera>();
    return std::tan(glm::radians(PitchOf(Camera().Rotation()))) /
           std::tan(glm::radians(cam->fieldOfView * 0.5f));
}

// In the main camera's picture, clear of the HUD and not behind the helicopter itself, on 4:3,
// 16:9 and 21:9 screens.
bool Shipped::InClearViewEverywhere(sky::Vec3 p, bool besideHull) const {
    const std::vector<sky::Vec2> screens = {{1024, 768}, {1280, 720}, {2520, 1080}};
    std::vector<std::vector<sky::UiRect>> cover = ViewCover(screens);
    auto* cam = engine->Find("Main Camera")->GetComponent<sky::Camera>();
    for (size_t i = 0; i < screens.size(); ++i) {
        if (besideHull) cover[i].push_back(HullRect(*cam, heli->GetObject(), screens[i]));
        if (!InClearView(*cam, p, screens[i], cover[i])) return false;
    }
    return true;
}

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

// Over the pad that ends the level (the objective once the rings are flown), the view looks
// down only on a real final approach, and keeps the horizon, the pad, the helicopter and the
// guide arrow in the picture.
TEST_F(Shipped, TheCameraLooksDownOnlyOnAFinalApproachWithTheHorizonInView) {
    PlayLevel(0);
    GameManager::CurrentLevel()->allCheckpointsAchieved = true;
    engine->RunFrame(kStep);
    const Objective goal = CurrentObjective();
    ASSERT_EQ(goal.kind, Objective::Kind::Pad);
    const sky::Vec3 pad = goal.point;
    auto* boom = engine->FindComponent<CameraBoom>();
    const float rest = PitchOf(Camera().Rotation());
    struct Case {
        const char* what;
        sky::Vec3 at;
        sky::Vec3 velocity;
        bool approach;
    } cases[] = {
        {"hovering 10 m over the pad", {0, 10, 0}, {0, 0, 0}, true},
        {"coming down slowly at 20 m", {3, 20, 2}, {2, -3, 0}, true},
        {"high above it", {0, 60, 0}, {0, 0, 0}, false},
        {"passing low and fast", {0, 10, 0}, {20, 0, 0}, false},
        {"climbing away", {0, 10, 0}, {0, 4, 0}, false},
        {"hovering low over the field beside it", {-80, 8, -60}, {0, 0, 0}, false},
        // On the way in, the pad ahead and below would pass behind the helicopter in the
        // picture: it is shown beside it.
        {"80 m short of it, 20 m up", {0, 20, -80}, {0, 0, 6}, false},
        {"40 m short of it, 12 m up", {0, 12, -40}, {0, 0, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(pad + c.at, c.velocity, 0, 3);
        EXPECT_EQ(boom->approach, c.approach ? 1.0f : 0.0f);
        EXPECT_LT(HorizonHeight(), 0.8f) << "the horizon stays in the picture, under the top panels";
        const float pitch = PitchOf(Camera().Rotation());
        if (c.approach) {
            EXPECT_TRUE(InClearViewEverywhere(pad)) << "the pad shows, clear of the HUD";
            EXPECT_TRUE(InClearViewEverywhere(engine->Find("ArrowMesh")->GetTransform().Position()))
                << "and so does the guide arrow";
            const float hull = OnScreen(heli->GetTransform().Position() + sky::Vec3(0, 1.2f, 0), 16.0f / 9).y;
            EXPECT_LT(hull, 0.45f) << "and the helicopter";
            EXPECT_GT(hull, -0.6f);
        } else {
            EXPECT_LT(pitch, rest + 9) << "no look down away from a final approach";
            if (c.velocity.z > 0) {
                EXPECT_TRUE(InClearViewEverywhere(pad)) << "the pad ahead shows";
            }
        }
    }
}

// An objective ahead is kept in the clear middle of the picture: off to one side, high above,
// or below and near; one behind the helicopter is left to the guide arrow.
TEST_F(Shipped, TheCameraKeepsTheObjectiveAheadInView) {
    PlayLevel(0);
    sky::Transform& level = GameManager::CurrentLevel()->GetTransform();
    sky::Object* ring1 = &level.Find("Ring1")->GetObject();
    sky::Object* ring3 = &level.Find("Ring3")->GetObject();
    ASSERT_TRUE(ring1 && ring3);
    auto* boom = engine->FindComponent<CameraBoom>();
    const sky::Vec3 first = CurrentObjective().point;
    ASSERT_EQ(CurrentObjective().object.Get(), ring1);
    auto bearing = [](float degrees, float distance) {
        return distance * sky::Vec3(std::sin(glm::radians(degrees)), 0, std::cos(glm::radians(degrees)));
    };
    struct Case {
        const char* what;
        sky::Vec3 offset;  ///< of the helicopter from the ring, flying along +z
        bool shown;
    } cases[] = {
        {"straight ahead", -bearing(0, 120), true},
        {"50 degrees to the right", -bearing(50, 120), true},
        {"45 degrees to the left and near", -bearing(-45, 50), true},
        {"below, 40 m ahead", sky::Vec3(0, 12, -40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(first + c.offset, sky::Vec3(0, 0, 5), 0, 2.5f);
        EXPECT_EQ(InClearViewEverywhere(first, false), c.shown);
    }
    // Behind: the view stays behind the helicopter.
    Hold(first + sky::Vec3(0, 0, 60), sky::Vec3(0, 0, 5), 0, 2.5f);
    EXPECT_NEAR(boom->lookSwing, 0, 1);

    // Ring 3, 24 m higher and 60 m ahead, once the first two are flown.
    sky::Destroy(ring1);
    sky::Destroy(&level.Find("Ring2")->GetObject());
    engine->RunFrame(kStep);
    ASSERT_EQ(CurrentObjective().object.Get(), ring3);
    const sky::Vec3 third = CurrentObjective().point;
    Hold(third + sky::Vec3(0, -24, -60), sky::Vec3(0, 0, 5), 0, 2.5f);
    EXPECT_TRUE(InClearViewEverywhere(third, false)) << "high above";
    EXPECT_FALSE(GameManager::instance->isGameOver);
}

// Hovering where the chase starts, waiting for the car to drive off: it stays in view (the
// old landing view turned the camera down, the car above the top edge, its label under the
// fuel gauge).
TEST_F(Shipped, HoveringAtTheStartOfTheChaseKeepsTheCarInView) {
    PlayLevel(5);
    const sky::Object* car = engine->Find("GetawayCar");
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 100; ++i) {
        engine->RunFrame(kStep);
        ASSERT_TRUE(InClearViewEverywhere(car->GetTransform().Position() + sky::Vec3(0, 1, 0)))
            << "frame " << i << ": the car is out of view or under the HUD";
    }
    EXPECT_LT(HorizonHeight(), 0.8f) << "the horizon shows";
}

// Low and slow over the lake while the tank fills: the horizon stays in the picture (the old
// landing view looked straight down at the water).
TEST_F(Shipped, FillingTheTankOverTheLakeKeepsTheHorizonInView) {
    PlayLevel(3);
    ASSERT_EQ(CurrentObjective().kind, Objective::Kind::Water);
    const sky::Vec3 surface = CurrentObjective().point;
    Hold(sky::Vec3(-500, surface.y + 6, 520), sky::Vec3(0.5f, -0.3f, 0), 30, 3);
    EXPECT_EQ(CurrentObjective().kind, Objective::Kind::Water) << "filling";
    EXPECT_LT(HorizonHeight(), 0.8f);
    EXPECT_GT(HorizonHeight(), -0.5f);
}

// The guide arrow stands ahead of the helicopter, not over it: above it in the picture (beside
// it where the HUD leaves no room above), clear of its outline and of the HUD's panels, on 4:3,
// 16:9 and 21:9 screens, whatever the chase camera does: hovering at a level's start, flying
// fast, and low over the objective, where the view looks down on it.
TEST_F(Shipped, TheGuideArrowStandsAheadOfTheHelicopterNotOverIt) {
    struct Case {
        const char* what;
        int level;
        float over;  ///< < 0: at the level's start; else held this high over the objective
        sky::Vec3 velocity;
    } cases[] = {
        {"hovering at the start of the rings", 1, -1, sky::Vec3(0)},
        {"flying fast at the start of the quay", 13, -1, sky::Vec3(0, 0, 30)},
        {"coming down fast at the start of the canyon", 19, -1, sky::Vec3(0, -8, 6)},
        {"climbing at the start of the quay", 13, -1, sky::Vec3(0, 8, 4)},
        {"over a container in the yard", 4, 12, sky::Vec3(0)},
        {"over an oxygen pad", 7, 8, sky::Vec3(0)},
    };
    for (const Case& c : cases) {
        PlayLevel(c.level);
        const sky::Vec3 start = heli->GetTransform().Position();
        const float heading = heli->GetTransform().EulerAngles().y;
        const sky::Vec3 at = c.over < 0 ? start : CurrentObjective().point + sky::Vec3(0, c.over, 0);
        const sky::Vec3 velocity = glm::angleAxis(glm::radians(heading), sky::Vec3(0, 1, 0)) * c.velocity;
        Hold(at, velocity, heading, 2);
        for (const sky::Vec2 screen : {sky::Vec2(1024, 768), sky::Vec2(1280, 720), sky::Vec2(2520, 1080)}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            engine->FindSystem<sky::UiSystem>()->SetWindowSize(int(screen.x), int(screen.y));
            Hold(at, velocity, heading, 0.5f);
            if (c.over >= 0) {
                ASSERT_GT(engine->FindComponent<CameraBoom>()->approach, 0.5f) << "the view looks down";
            }

            const sky::Object* shown = engine->Find("Waypoint Arrow");
            ASSERT_NE(shown, nullptr) << "the arrow shows";
            auto* cam = engine->Find("Main Camera")->GetComponent<sky::Camera>();
            // The square round the arrow's 3.4 m cone, whichever way it points.
            const sky::Mat4 projection = cam->ProjectionMatrix(screen.x / screen.y);
            const glm::vec4 clip =
                projection * cam->ViewMatrix() * glm::vec4(shown->GetTransform().Position(), 1);
            ASSERT_GT(clip.w, 0) << "in front of the camera";
            const sky::Vec2 at((clip.x / clip.w + 1) * 0.5f * screen.x,
                               (1 - clip.y / clip.w) * 0.5f * screen.y);
            const float half =
                1.7f * shown->GetTransform().LossyScale().y * projection[1][1] * 0.5f * screen.y / clip.w;
            const sky::UiRect arrow{at - sky::Vec2(half), at + sky::Vec2(half)};
            if (const auto* mount = shown->GetComponent<GuideArrowMount>()) {
                const sky::UiRect own = mount->ScreenRect(*cam, screen);
                EXPECT_NEAR(own.min.x, arrow.min.x, 0.05f * half) << "the mount's own measure";
                EXPECT_NEAR(own.max.y, arrow.max.y, 0.05f * half);
            }
            const sky::UiRect hull = HullRect(*cam, heli->GetObject(), screen);
            EXPECT_GT(arrow.Size().y, 0.05f * screen.y) << "large enough to read";
            EXPECT_GE(arrow.min.x, 0);
            EXPECT_GE(arrow.min.y, 0);
            EXPECT_LE(arrow.max.x, screen.x);
            EXPECT_LE(arrow.max.y, screen.y);
            EXPECT_FALSE(sky::Overlaps(arrow, hull)) << "over the helicopter";
            const sky::Vec2 centre = 0.5f * (arrow.min + arrow.max);
            EXPECT_TRUE(centre.y < hull.min.y || centre.x < hull.min.x || centre.x > hull.max.x)
                << "neither above nor beside the helicopter";
            const std::vector<sky::UiRect> hud = ViewCover({screen}).front();
            for (const sky::UiRect& panel : hud)
                EXPECT_FALSE(sky::Overlaps(arrow, panel))
                    << "under a panel at " << panel.min.x << ", " << panel.min.y;
        }
    }
}

// Labels in fixed views of the shipped levels, on 4:3, 16:9 and 21:9 screens: where several
// would meet (the quay's LOAD HERE over four trucks side by side and FINISH by the objective
// panel, a route of numbered rings) none covers another, none lies under the HUD or the guide
// arrow, and the view still shows labels.
TEST_F(Shipped, LabelsNeverCoverOneAnotherNorTheHud) {
    struct View {
        const char* what;
        int level;
        sky::Vec3 at;
        float heading;
        size_t least;  ///< labels shown at least
    } views[] = {
        {"the quay's trucks", 13, {985, 24, -660}, 0, 2},
        {"the rings over the sea", 10, {1110, 13, 760}, 10, 1},
        {"the rings up the canyon", 19, {-1100, 14, -380}, 0, 1},
        {"the yard's drop pads", 4, {640, 24, -580}, 110, 2},
    };
    size_t crowded = 0;
    for (const View& v : views) {
        PlayLevel(v.level);
        Hold(v.at, sky::Vec3(0), v.heading, 1.5f);
        for (const sky::Vec2 screen : {sky::Vec2(1024, 768), sky::Vec2(1280, 720), sky::Vec2(2520, 1080)}) {
            SCOPED_TRACE(std::string(v.what) + " at " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            engine->FindSystem<sky::UiSystem>()->SetWindowSize(int(screen.x), int(screen.y));
            Hold(v.at, sky::Vec3(0), v.heading, 0.2f);
            auto* cam = engine->Find("Main Camera")->GetComponent<sky::Camera>();
            sky::LabelFrame frame;
            frame.view = cam->ViewMatrix();
            frame.projection = cam->ProjectionMatrix(screen.x / screen.y);
            frame.cameraPosition = cam->GetTransform().Position();
            frame.window = screen;
            frame.cover = sky::LabelCoverFor(screen);
            // Wide enough for the font's capitals.
            frame.measure = [](const std::string& text, float lineHeight) {
                return sky::Vec2(0.68f * lineHeight * float(text.size()), lineHeight);
            };
            frame.seconds = kStep;
            const std::vector<sky::WorldText*>& labels = sky::ActiveList<sky::WorldText>::Items();
            // Each on its own (as they were drawn before they gave way to one another).
            std::vector<sky::UiRect> alone;
            for (sky::WorldText* label : labels)
                for (const sky::PlacedLabel& p :
                     sky::PlaceLabels({label}, sky::LabelFrame{frame.view,
                                                               frame.projection,
                                                               frame.cameraPosition,
                                                               screen,
                                                               {},
                                                               frame.measure,
                                                               0}))
                    alone.push_back(p.rect);
            for (size_t i = 0; i < alone.size(); ++i)
                for (size_t j = i + 1; j < alone.size(); ++j) crowded += sky::Overlaps(alone[i], alone[j]);

            std::vector<sky::PlacedLabel> placed;
            for (int frames = 0; frames < 3; ++frames) placed = sky::PlaceLabels(labels, frame);
            EXPECT_GE(placed.size(), v.least);
            const std::vector<sky::UiRect> hud = ViewCover({screen}).front();
            for (size_t i = 0; i < placed.size(); ++i) {
                const std::string name = placed[i].label->text;
                for (size_t j = i + 1; j < placed.size(); ++j)
                    EXPECT_FALSE(sky::Overlaps(placed[i].rect, placed[j].rect))
                        << name << " covers " << placed[j].label->text;
                for (const sky::UiRect& panel : hud)
                    EXPECT_FALSE(sky::Overlaps(placed[i].rect, panel))
                        << name << " under a panel at " << panel.min.x << ", " << panel.min.y;
            }
        }
    }
    EXPECT_GT(crowded, 0u) << "the views hold labels that meet when each is drawn where it stands";
}

// In free flight (no objective) a low hover keeps the normal view.
TEST_F(Shipped, AHoverInFreeFlightKeepsTheChaseView) {
    LoadGame();
    const float rest = PitchOf(Camera().Rotation());
    Hold(sky::Vec3(-75, 10, -40), sky::Vec3(0), 90, 3);
    EXPECT_NEAR(PitchOf(Camera().Rotation()), rest, 1);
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
