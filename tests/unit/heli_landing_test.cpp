// Firm landings on the shipped game scene: the landing gear touches down at 7 m/s on every
// landing place (helipads, apron, runway, the levels' finish pads), and the helicopter stays
// grounded while it rests there, at the surface's height.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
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

class ShippedLandings : public ::testing::Test {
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

    void LoadGame() {
        engine->LoadSceneNow("Game");
        engine->RunFrame(kStep);
        boxes.clear();
        heli = GameManager::instance->Helicopter();
        ASSERT_NE(heli, nullptr);
        heli->fansRotationSpeed = 80;  // no spin-up ticks during the drops
        heli->IdleStart();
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

TEST_F(ShippedLandings, FirmLandingsOnEveryLandingPlaceStayGrounded) {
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
