// Scene effects on a small fixture scene driven by the real loop: blinking lamps, the traffic
// light's four phases, street lamps' parts and billboards facing the helicopter, in scaled
// game time (a paused world holds every lamp as it is); beacon beams that fade as the camera
// comes near.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "data/SceneFile.h"
#include "effects/FacingPlayer.h"
#include "effects/FadeNearCamera.h"
#include "effects/TrafficLightControl.h"
#include "flow/GameManager.h"
#include "loop/Engine.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"

namespace {

using sky::Vec3;

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        engine->LoadSceneNow("effects_world");
        sky::SetTimeScale(1);
    }
    void TearDown() override {
        sky::SetTimeScale(1);
        engine.reset();
    }

    /// Runs frames of 1/20 s (real time) until `seconds` of real time have passed.
    void Run(double seconds) {
        for (int n = int(seconds * 20 + 0.5); n > 0; --n) engine->RunFrame(0.05);
    }
    /// An object by path, shown or not.
    sky::Object& Obj(const std::string& path) const {
        sky::Object* found = nullptr;
        engine->ActiveScene().ForEachObject(
            [&](sky::Object& o) {
                if (found) return;
                std::string p = o.Name();
                for (sky::Object* a = o.Parent(); a; a = a->Parent()) p = a->Name() + "/" + p;
                if (p == path) found = &o;
            },
            true);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    bool On(const std::string& path) const { return Obj(path).ActiveSelf(); }
    /// Which lamps are lit, as a string of 0 and 1 in the order given.
    std::string Lit(const std::vector<std::string>& paths) const {
        std::string s;
        for (const auto& p : paths) s += On(p) ? '1' : '0';
        return s;
    }
    /// "RYG" of one head: the lamps shown, '-' for a dark one.
    std::string Head(const std::string& head) const {
        return std::string(On(head + "/Red") ? "R" : "-") + (On(head + "/Yellow") ? "Y" : "-") +
               (On(head + "/Green") ? "G" : "-");
    }

    std::unique_ptr<sky::Engine> engine;
};

const std::vector<std::string> kMast = {"Mast/Lamp1", "Mast/Lamp2", "Mast/Lamp3"};
const std::vector<std::string> kTower = {"Tower/Top", "Tower/Side"};

TEST_F(Effects, LampsBlinkTogetherOrInTurnPhaseByPhase) {
    // Sampled in the middle of each phase: the mast alternates every 0.5 s (even positions
    // first), the tower's lamps go on and off together every second.
    struct Sample {
        double at;
        const char* mast;
        const char* tower;
    };
    const Sample samples[] = {{0.25, "101", "11"}, {0.75, "010", "11"}, {1.25, "101", "00"},
                              {1.75, "010", "00"}, {2.25, "101", "11"}, {3.25, "101", "00"}};
    double now = 0;
    for (const Sample& s : samples) {
        Run(s.at - now);
        now = s.at;
        SCOPED_TRACE("at " + std::to_string(s.at) + " s");
        EXPECT_EQ(Lit(kMast), s.mast);
        EXPECT_EQ(Lit(kTower), s.tower);
    }
}

TEST_F(Effects, TrafficLightRunsItsFourPhasesInA24SecondCycle) {
    // lightTime 10 and transitionTime 2: X green 0-10, yellow 10-12, Z green 12-22, yellow 22-24.
    struct Sample {
        double at;
        const char* x;
        const char* z;
    };
    const Sample samples[] = {{1, "--G", "R--"},  {9, "--G", "R--"},  {11, "-Y-", "-Y-"},
                              {13, "R--", "--G"}, {21, "R--", "--G"}, {23, "-Y-", "-Y-"},
                              {25, "--G", "R--"}, {35, "-Y-", "-Y-"}, {37, "R--", "--G"}};
    double now = 0;
    for (const Sample& s : samples) {
        Run(s.at - now);
        now = s.at;
        SCOPED_TRACE("at " + std::to_string(s.at) + " s");
        for (const char* head : {"Crossing/X1", "Crossing/X2"}) EXPECT_EQ(Head(head), s.x) << head;
        for (const char* head : {"Crossing/Z1", "Crossing/Z2"}) EXPECT_EQ(Head(head), s.z) << head;
    }
}

TEST_F(Effects, PhasesRunInScaledTimeAndHoldWhilePaused) {
    // At half speed the first green lasts 20 s of real time; paused, nothing changes at all.
    sky::SetTimeScale(0.5f);
    Run(0.75);  // 0.375 s of game time: the mast's first phase
    EXPECT_EQ(Lit(kMast), "101");
    Run(0.5);  // 0.625 s
    EXPECT_EQ(Lit(kMast), "010");
    Run(18);  // 9.625 s
    EXPECT_EQ(Head("Crossing/X1"), "--G");
    Run(1);  // 10.125 s
    EXPECT_EQ(Head("Crossing/X1"), "-Y-");

    sky::SetTimeScale(0);
    const std::string mast = Lit(kMast), tower = Lit(kTower), x = Head("Crossing/X1"),
                      z = Head("Crossing/Z1");
    for (int i = 0; i < 40; ++i) {
        Run(0.5);
        ASSERT_EQ(Lit(kMast), mast) << "frame " << i;
        ASSERT_EQ(Lit(kTower), tower);
        ASSERT_EQ(Head("Crossing/X1"), x);
        ASSERT_EQ(Head("Crossing/Z1"), z);
    }
    // Resumed, the yellow phase ends on game time: 1.875 s of it remain.
    sky::SetTimeScale(1);
    Run(1.75);
    EXPECT_EQ(Head("Crossing/X1"), "-Y-");
    Run(0.25);
    EXPECT_EQ(Head("Crossing/X1"), "R--");
}

TEST_F(Effects, StreetLampSetsItsPartsOnceAndOnlyWhenAllAreAssigned) {
    Run(0.05);
    EXPECT_EQ(Lit({"StreetLamp/Beam", "StreetLamp/Bulb", "StreetLamp/Flare", "StreetLamp/Halo"}), "0101");
    // One part missing: the lamp is left as the scene made it.
    EXPECT_EQ(Lit({"BrokenLamp/Beam", "BrokenLamp/Bulb", "BrokenLamp/Flare"}), "111");
    // Later changes are not undone: the parts are set at the first frame only.
    Obj("StreetLamp/Beam").SetActive(true);
    Run(1);
    EXPECT_TRUE(On("StreetLamp/Beam"));
}

TEST_F(Effects, BillboardTurnsAboutTheVerticalToFaceTheHelicopter) {
    sky::Transform& board = Obj("Billboard").GetTransform();
    sky::Transform& heli = Obj("Heli").GetTransform();
    // Wherever the helicopter is, high above or at ground level, the board turns towards it
    // and stays upright.
    const Vec3 places[] = {{0, 30, 40}, {10, 300, -50}, {-40, 0.5, 4}, {60, 4, 0}, {10.5, 900, 0}};
    for (Vec3 p : places) {
        heli.SetPosition(p);
        Run(0.05);
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
        const Vec3 f = board.Forward(), up = board.Up();
        const Vec3 want = glm::normalize(Vec3(p.x - 10, 0, p.z));
        EXPECT_NEAR(glm::dot(f, want), 1, 1e-4f);
        EXPECT_NEAR(up.y, 1, 1e-4f);
        EXPECT_NEAR(board.Position().y, 4, 1e-5f);
    }
    // Straight above the board there is no heading: it keeps the last one. Without a
    // helicopter it keeps its orientation too.
    const sky::Quat before = board.Rotation();
    heli.SetPosition({10, 50, 0});
    Run(0.05);
    EXPECT_NEAR(std::abs(glm::dot(board.Rotation(), before)), 1, 1e-6f);
    skylift::GameManager::instance->_player = nullptr;
    heli.SetPosition({-100, 0, -100});
    Run(0.05);
    EXPECT_NEAR(std::abs(glm::dot(board.Rotation(), before)), 1, 1e-6f);
}

TEST_F(Effects, ABrokenTrafficHeadIsReportedWithItsPlace) {
    const nlohmann::json doc = R"({"objects": [{"name": "C", "components": [{"type": "TrafficLightControl",
        "xAxis": [{"redLight": null, "yelowLight": null}]}]}]})"_json;
    try {
        sky::BuildScene(doc, "inline.json", *engine);
        FAIL() << "a misspelt member was accepted";
    } catch (const sky::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("yelowLight"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/xAxis"), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// A beacon's beam as the camera comes near: as made far off, fading on the way in, gone (not
// drawn) near, and back as made once the fading is switched off.
TEST_F(Effects, ABeamFadesOutAsTheCameraComesNear) {
    sky::Object* eye = engine->CreateObject("Eye");
    eye->AddComponent<sky::Camera>()->priority = 100;
    sky::Object* beam = engine->CreateObject("Beam");
    beam->GetTransform().SetPosition(Vec3(0, 50, 0));
    auto* mesh = beam->AddComponent<sky::MeshRenderer>();
    mesh->transparency = 0.6f;
    auto* fade = beam->AddComponent<skylift::FadeNearCamera>();
    fade->near = 60;
    fade->far = 150;
    struct Case {
        float across;  ///< from the camera to the beam, over the ground
        float transparency;
        bool drawn;
    };
    for (const Case& c :
         {Case{400, 0.6f, true}, Case{105, 0.8f, true}, Case{40, 1, false}, Case{200, 0.6f, true}}) {
        SCOPED_TRACE(c.across);
        eye->GetTransform().SetPosition(Vec3(c.across, 20, 0));  // the height does not count
        Run(0.05);
        EXPECT_NEAR(mesh->transparency, c.transparency, 0.01f);
        EXPECT_EQ(mesh->Enabled(), c.drawn);
    }
    eye->GetTransform().SetPosition(Vec3(10, 20, 0));
    Run(0.05);
    fade->SetEnabled(false);
    EXPECT_NEAR(mesh->transparency, 0.6f, 1e-6f);
    EXPECT_TRUE(mesh->Enabled());
}

}  // namespace
