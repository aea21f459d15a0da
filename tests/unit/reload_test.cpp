// A load of the scene that is up, done in place: the still parts of the world stay as they
// stand, everything else is built anew, and what comes out is what a full load gives: the same
// objects, fields, waiting calls and physics, and the same callbacks in the same order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/SphereCollider.h"
#include "reflect/Reflect.h"
#include "state_snapshot.h"

using namespace sky;

namespace {

std::vector<std::string> gProbeLog;

// A behaviour that writes down its callbacks, draws a random number at creation, counts its
// frames and schedules a repeating call, so that all of it shows in a state.
class ReloadProbe : public Component {
public:
    std::string label;
    Handle<Object> target;
    int32_t frames = 0, ticks = 0;
    float drawn = 0;

    void OnCreate() override {
        drawn = Random::Global().Range(0.0f, 1.0f);
        gProbeLog.push_back(label + " create");
    }
    void OnEnable() override { gProbeLog.push_back(label + " enable"); }
    void OnFirstFrame() override {
        gProbeLog.push_back(label + " first frame");
        InvokeRepeating("Tick", 0.25f, 0.25f);
    }
    void OnFrame() override { ++frames; }
    void OnDisable() override { gProbeLog.push_back(label + " disable"); }
    void OnRemove() override { gProbeLog.push_back(label + " remove"); }
    void Tick() { ++ticks; }
};

SKY_REGISTER(ReloadProbe) {
    r.Field("label", &ReloadProbe::label);
    r.Field("target", &ReloadProbe::target);
    r.Field("frames", &ReloadProbe::frames);
    r.Field("ticks", &ReloadProbe::ticks);
    r.Field("drawn", &ReloadProbe::drawn);
    r.Method("Tick", &ReloadProbe::Tick);
}

class UnregisteredThing : public Component {};

constexpr char kScene[] = "reload_world";

class ReloadTest : public ::testing::Test {
public:
    void SetUp() override { Start(SKY_TEST_SCENES); }
    void Start(const std::string& assets) {
        engine.reset();
        SetLogToStderr(false);
        Random::Global().Seed(7);
        gProbeLog.clear();
        engine = std::make_unique<Engine>(Engine::Config{assets, 0.02f, 1.0f / 3.0f});
        AddPhysics(*engine);
        engine->LoadSceneNow(kScene);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    /// Asks for the reload and runs the frame at whose end it happens.
    void Reload() {
        engine->LoadScene(kScene);
        Frames(1);
    }
    Object* Named(const std::string& path) const { return engine->Find(path); }

    std::unique_ptr<Engine> engine;
};

TEST_F(ReloadTest, KeepsTheStillWorldAndBuildsTheRestAnew) {
    const std::vector<std::string> still = {"Ground", "Ground/Rock", "Ground/Lamp", "Ground/Lamp/Post",
                                            "Group",  "Group/A",     "Group/B"};
    // The bulb holds a behaviour, the marker is referred to, the mover is a behaviour.
    const std::vector<std::string> rebuilt = {"Ground/Lamp/Bulb", "Ground/Marker", "Mover"};
    std::vector<Handle<Object>> before;
    for (const auto& path : still) before.emplace_back(Named(path));
    for (const auto& path : rebuilt) before.emplace_back(Named(path));
    for (const auto& h : before) ASSERT_NE(h.Get(), nullptr);

    Reload();
    EXPECT_TRUE(engine->LastLoad().inPlace);
    EXPECT_EQ(engine->LastLoad().keptObjects, still.size());
    EXPECT_EQ(engine->LastLoad().builtObjects, rebuilt.size());
    for (size_t i = 0; i < still.size(); ++i)
        EXPECT_EQ(before[i].Get(), Named(still[i])) << still[i] << " kept";
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        EXPECT_EQ(before[still.size() + i].Get(), nullptr) << rebuilt[i] << " gone";
        EXPECT_NE(Named(rebuilt[i]), nullptr) << rebuilt[i] << " built anew";
    }
    // The override of a part built anew inside a kept template instance holds again, and a
    // reference finds the new object.
    EXPECT_EQ(Named("Ground/Lamp/Bulb")->GetComponent<ReloadProbe>()->label, "bulb override");
    EXPECT_EQ(Named("Mover")->GetComponent<ReloadProbe>()->target.Get(), Named("Ground/Marker"));
    // The kept colliders are back in the physics world.
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::Current()->RaycastStatic(Vec3(20, 10, 20), Vec3(0, -1, 0), 20, &hit));
    EXPECT_EQ(&hit.collider->GetObject(), Named("Ground"));
    ASSERT_TRUE(PhysicsWorld::Current()->RaycastStatic(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
    EXPECT_EQ(&hit.collider->GetObject(), Named("Group/B"));
}

// The same runs, one reloading in place and one loading afresh: the same state after the load
// and later on, and the same callbacks in between, in the same order.
TEST_F(ReloadTest, GivesWhatAFullLoadGives) {
    struct Result {
        std::vector<std::string> afterLoad, later, callbacks;
    };
    auto run = [&](bool inPlace) {
        SetUp();
        engine->SetReloadInPlace(inPlace);
        Frames(40);
        const size_t from = gProbeLog.size();
        Reload();
        EXPECT_EQ(engine->LastLoad().inPlace, inPlace);
        Result r;
        r.callbacks.assign(gProbeLog.begin() + std::ptrdiff_t(from), gProbeLog.end());
        r.afterLoad = test::StateLines(*engine);
        Frames(40);
        r.later = test::StateLines(*engine);
        return r;
    };
    const Result inPlace = run(true), full = run(false);
    EXPECT_EQ(test::FirstDifference(inPlace.afterLoad, full.afterLoad), "");
    EXPECT_EQ(test::FirstDifference(inPlace.later, full.later), "");
    EXPECT_EQ(inPlace.callbacks, full.callbacks);
    EXPECT_FALSE(inPlace.callbacks.empty());
}

// Whatever changed about a still object since the load, it is built anew, and the reload
// still gives what a full load gives after the same change.
TEST_F(ReloadTest, WhatChangedSinceTheLoadIsBuiltAnew) {
    struct Change {
        const char* what;
        std::function<Object*(ReloadTest&)> make;  ///< returns the object that must not be kept
    };
    const std::vector<Change> changes = {
        {"moved",
         [](ReloadTest& t) {
             Object* o = t.Named("Ground/Rock");
             o->GetTransform().SetLocalPosition(Vec3(9, 0.5f, 9));
             return o;
         }},
        {"hidden",
         [](ReloadTest& t) {
             Object* o = t.Named("Group/A");
             o->SetActive(false);
             return o;
         }},
        {"renamed",
         [](ReloadTest& t) {
             Object* o = t.Named("Group/A");
             o->SetName("Renamed");
             return o;
         }},
        {"given a child",
         [](ReloadTest& t) {
             Object* o = t.Named("Group");
             t.engine->CreateObject("Extra", &o->GetTransform());
             return o;
         }},
        {"given a component",
         [](ReloadTest& t) {
             Object* o = t.Named("Group/A");
             o->AddComponent<UnregisteredThing>();
             return o;
         }},
        {"its collider disabled",
         [](ReloadTest& t) {
             Object* o = t.Named("Group/B");
             o->GetComponent<SphereCollider>()->SetEnabled(false);
             return o;
         }},
        {"moved under another parent",
         [](ReloadTest& t) {
             Object* o = t.Named("Group/A");
             o->GetTransform().SetParent(&t.Named("Ground")->GetTransform());
             return o;
         }},
        {"its child destroyed",
         [](ReloadTest& t) {
             Object* o = t.Named("Group");
             t.engine->Destroy(t.Named("Group/A"));
             return o;
         }},
        {"a root made while it ran", [](ReloadTest& t) { return t.engine->CreateObject("Extra"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        std::vector<std::string> states[2];
        for (bool inPlace : {true, false}) {
            SetUp();
            engine->SetReloadInPlace(inPlace);
            Handle<Object> changed = change.make(*this);
            Frames(2);
            Reload();
            EXPECT_EQ(changed.Get(), nullptr) << "not kept";
            states[inPlace ? 0 : 1] = test::StateLines(*engine);
        }
        EXPECT_EQ(test::FirstDifference(states[0], states[1]), "");
    }
}

// A file that changed since the scene was built is read and built afresh.
TEST_F(ReloadTest, AChangedFileIsLoadedAfresh) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "skylift_reload_test";
    std::filesystem::remove_all(dir);
    for (const char* folder : {"scenes", "templates"}) std::filesystem::create_directories(dir / folder);
    const std::filesystem::path sceneFile = dir / "scenes" / (std::string(kScene) + ".json");
    std::filesystem::copy_file(std::string(SKY_TEST_SCENES) + "/scenes/" + kScene + ".json", sceneFile);
    std::filesystem::copy_file(std::string(SKY_TEST_SCENES) + "/templates/reload_lamp.json",
                               dir / "templates" / "reload_lamp.json");
    Start(dir.string());
    Handle<Object> ground(Named("Ground"));
    std::ofstream(sceneFile, std::ios::app) << "\n\n";
    Reload();
    EXPECT_FALSE(engine->LastLoad().inPlace);
    EXPECT_EQ(ground.Get(), nullptr);
    EXPECT_NE(Named("Ground"), nullptr);
    // From then on the new file is what reloads in place start from.
    Reload();
    EXPECT_TRUE(engine->LastLoad().inPlace);
    engine.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
