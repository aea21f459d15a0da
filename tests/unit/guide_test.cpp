// The waypoint guide: which waypoint is current and shown after each advance, where the arrow
// points, the events each waypoint fires, the guide's removal after the last one, the arrow
// made from its template, and checkpoint rings that advance their level's guide.

#include <cmath>

#include "data/SceneFile.h"
#include "flow_fixture.h"
#include "missions/Checkpoint.h"
#include "missions/Waypoint.h"
#include "missions/WaypointController.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"

using namespace sky;
using namespace skylift;

namespace {

std::vector<std::string> gNotes;

// Receives the waypoints' event bindings.
class GuideTestNotes : public Component {
public:
    void Note(std::string text) { gNotes.push_back(std::move(text)); }
};

SKY_REGISTER(GuideTestNotes) { r.Method("Note", &GuideTestNotes::Note); }

class Guide : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        gNotes.clear();
        Load();
    }
    /// Puts the fixture level into the world as the current level.
    LevelHandler* StartGuideLevel(bool containers = false) {
        // As a level start does: the game scene's arrow is shown first.
        if (Object* arrow = gm().FollowArrow.Get()) {
            arrow->SetActive(true);
            arrow->GetTransform().SetPosition(Vec3(100, 20, 2000));  // amid the waypoints
        }
        Object* root = engine->Attach(engine->LoadTemplate("guide_level").Build(*engine));
        auto* level = root->GetComponent<LevelHandler>();
        level->saveContainers = containers;
        gm()._levelManager = &root->GetTransform();
        return level;
    }
    WaypointController* Controller() const { return engine->FindComponent<WaypointController>(); }
    bool Active(const std::string& name) const { return Obj(name) && Obj(name)->ActiveSelf(); }
    /// Angle in degrees between the arrow's forward axis and the way to an object.
    float AimError(const std::string& name) const {
        Transform& arrow = Obj("Waypoint Arrow")->GetTransform();
        Vec3 to = glm::normalize(Obj(name)->GetTransform().Position() - arrow.Position());
        return glm::degrees(std::acos(std::clamp(glm::dot(arrow.Forward(), to), -1.0f, 1.0f)));
    }
};

TEST_F(Guide, ThreeWaypointsInTurnThenTheGuideGoes) {
    for (bool containers : {false, true}) {
        SCOPED_TRACE(containers ? "container level" : "other level");
        Load();
        gNotes.clear();
        StartGuideLevel(containers);
        Frames(1);
        WaypointController* guide = Controller();
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->TotalWaypoints, 3);
        EXPECT_EQ(WaypointController::WC, guide);
        EXPECT_EQ(guide->player.Get(), &heli());
        EXPECT_EQ(guide->CurrentWaypoint(), &Obj("WP1")->GetTransform());
        EXPECT_TRUE(Active("WP1"));
        EXPECT_FALSE(Active("WP2"));
        EXPECT_LT(AimError("WP1"), 0.5f) << "the arrow points at the first waypoint at once";
        EXPECT_EQ(guide->ArrowTarget()->GetObject().Name(), "Arrow Target");
        EXPECT_EQ(guide->ArrowTarget()->Parent(), &guide->GetTransform());

        AdvanceGuide(guide, 1);
        EXPECT_EQ(gNotes, (std::vector<std::string>{"one"}));
        EXPECT_EQ(guide->CurrentWaypoint(), &Obj("WP2")->GetTransform());
        EXPECT_TRUE(Active("WP2"));
        EXPECT_EQ(Active("WP1"), containers) << "a passed waypoint stays only in container levels";
        Frames(1);
        EXPECT_GT(AimError("WP2"), 5.0f) << "the aim turns smoothly, not at once";
        Frames(150);
        EXPECT_LT(AimError("WP2"), 0.5f);

        AdvanceGuide(guide, 2);
        EXPECT_EQ(gNotes, (std::vector<std::string>{"one", "two", "two again"}));
        EXPECT_EQ(Active("WP2"), containers);
        Frames(150);
        EXPECT_LT(AimError("WP3"), 0.5f);
        EXPECT_LT(glm::length(guide->ArrowTarget()->Position() - Obj("WP3")->GetTransform().Position()),
                  0.05f);

        // The third waypoint has no bindings; moving on past it removes arrow and guide.
        AdvanceGuide(guide, 3);
        EXPECT_EQ(gNotes.size(), 3u);
        Frames(1);
        EXPECT_EQ(Controller(), nullptr);
        EXPECT_EQ(Obj("Guide"), nullptr);
        EXPECT_EQ(Obj("Waypoint Arrow"), nullptr);
        EXPECT_FALSE(gm().FollowArrow) << "the game scene's arrow was the guide's arrow";
        EXPECT_EQ(WaypointController::WC, nullptr);
    }
}

TEST_F(Guide, EventNumbersOutsideTheListAreReported) {
    StartGuideLevel();
    Frames(1);
    for (int n : {0, 4, -1}) {
        LogCapture log;
        Controller()->WaypointEvent(n);
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "there is no waypoint " + std::to_string(n)));
    }
    EXPECT_TRUE(gNotes.empty());
}

TEST_F(Guide, AnArrowIsMadeFromItsTemplateWhenTheSceneHasNone) {
    Destroy(Obj("Waypoint Arrow"));
    Frames(1);
    ASSERT_EQ(Obj("Waypoint Arrow"), nullptr);
    StartGuideLevel();
    Frames(1);
    Object* arrow = Obj("Waypoint Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow->GetComponentInChildren<MeshRenderer>(), nullptr);
    EXPECT_EQ(Controller()->Arrow(), &arrow->GetTransform());
    EXPECT_LT(AimError("WP1"), 0.5f);
}

TEST_F(Guide, TheArrowStaysOutOfCutScenes) {
    StartGuideLevel();
    Frames(1);
    Object* cut = engine->CreateObject("CutSceneCamera");
    cut->AddComponent<Camera>()->priority = 50;
    Frames(1);
    EXPECT_FALSE(Shown("Waypoint Arrow"));
    cut->SetActive(false);
    Frames(1);
    EXPECT_TRUE(Shown("Waypoint Arrow"));
    EXPECT_LT(AimError("WP1"), 0.5f);

    // An arrow the game keeps hidden is not shown by the end of a cut scene.
    Obj("Waypoint Arrow")->SetActive(false);
    cut->SetActive(true);
    Frames(1);
    cut->SetActive(false);
    Frames(1);
    EXPECT_FALSE(Shown("Waypoint Arrow"));
}

TEST_F(Guide, EntriesWithUnknownKeysDoNotLoad) {
    nlohmann::json doc = {{"objects",
                           {{{"name", "G"},
                             {"components",
                              {{{"type", "WaypointController"},
                                {"waypointList", {{{"waypointName", "x"}, {"radius", 3}}}}}}}}}}};
    EXPECT_THROW(BuildScene(doc, "inline", *engine), DataError);
}

// A ring with no guide reference advances the guide of its own level; nothing is logged as
// missing.
TEST_F(Guide, RingsAdvanceTheirLevelsGuide) {
    StartGuideLevel();
    Frames(1);
    Object* ring = Obj("Ring");
    heli().SetPosition(ring->GetTransform().Position() - Vec3(0, 0, 6));
    Frames(2);
    LogCapture log;
    auto* body = Obj("Helicopter")->GetComponent<Rigidbody>();
    body->SetVelocity(Vec3(0, 0, 20));
    Frames(40);
    EXPECT_EQ(Obj("Ring"), nullptr) << "the ring counted and went";
    EXPECT_EQ(gNotes, (std::vector<std::string>{"one"}));
    EXPECT_EQ(Controller()->CurrentWaypoint(), &Obj("WP2")->GetTransform());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
