// Cargo: the magnet takes up a container and carries it, takes no second one while it carries,
// a drop point releases and counts a container once and moves the guide on, and the
// container-side form counts itself once on anything tagged "Drop".

#include "missions/DroppingContainerHandler.h"
#include "missions/WaypointController.h"
#include "missions_fixture.h"
#include "physics/BoxCollider.h"

using namespace sky;
using namespace skylift;

namespace {

class Cargo : public missiontest::MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        level = StartLevel("missions_cargo");
        Obj("MagnetRope")->SetActive(true);
        level->OnFirstFrame();  // runs again below, with the HUD total
        Frames(1);
    }
    Object& Magnet() { return *Obj("Magnet"); }
    /// Brings the magnet (7 m below the helicopter) down onto what stands at a point.
    void LowerMagnetOnto(Vec3 top) {
        PlaceHeli(top + Vec3(0, 7.5f, 0));
        Frames(1);
        Body().SetVelocity(Vec3(0, -3, 0));
        Frames(15);
        Body().SetVelocity(Vec3(0));
        Frames(1);
    }
    Transform* Current() { return engine->FindComponent<WaypointController>()->CurrentWaypoint(); }

    LevelHandler* level = nullptr;
};

TEST_F(Cargo, MagnetTakesADropPointReleasesAndEachFormCountsOnce) {
    LogCapture log;
    LowerMagnetOnto(Vec3(0, 2.3f, 30));
    Object* c1 = Obj("Container1");
    ASSERT_EQ(c1->Parent(), &Magnet()) << "the magnet took it up";
    EXPECT_TRUE(Heli().isMagnetOn);
    EXPECT_TRUE(log.Has("magnet Attracts the Container"));
    EXPECT_TRUE(log.Has("Player Collect Container1"));
    EXPECT_EQ(missiontest::gNotes, (std::vector<std::string>{"took one"}));
    EXPECT_EQ(Current(), &Obj("DropPoint")->GetTransform());

    // It moves with the helicopter; a second container the magnet touches is left alone.
    const Vec3 offset = c1->GetTransform().Position() - Player().GetTransform().Position();
    Object* c2 = Obj("Container2");
    const Vec3 c2Home = c2->GetTransform().Position();
    c2->GetTransform().SetPosition(Magnet().GetTransform().Position() + Vec3(2.4f, 0, 0));
    Frames(2);
    EXPECT_EQ(c2->Parent(), &gm()._levelManager->GetObject());
    EXPECT_EQ(missiontest::gNotes.size(), 1u);
    c2->GetTransform().SetPosition(c2Home);
    PlaceHeli(Vec3(-40, 30, 60));
    Body().SetVelocity(Vec3(10, 0, 0));
    Frames(30);
    EXPECT_LT(glm::length(c1->GetTransform().Position() - Player().GetTransform().Position() - offset),
              0.01f);

    // Onto the drop point: released, counted, untagged, falling, the magnet ready again.
    PlaceHeli(Vec3(0, 0.4f - offset.y + 1.5f, 80));
    Frames(1);
    Body().SetVelocity(Vec3(0, -3, 0));
    Frames(20);
    Body().SetVelocity(Vec3(0));
    EXPECT_EQ(c1->Parent(), Obj("DropPoint"));
    EXPECT_EQ(c1->Tag(), "Untagged");
    EXPECT_EQ(level->currentContainer, 1);
    EXPECT_EQ(HudText(&GamePlayUiManager::containersText), "1");
    EXPECT_FALSE(Heli().isMagnetOn);
    auto* body = c1->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(body->mass, 100);
    EXPECT_EQ(missiontest::gNotes, (std::vector<std::string>{"took one", "dropped one"}));
    EXPECT_EQ(Current(), &Obj("Container2")->GetTransform());
    EXPECT_TRUE(Shown("Container1")) << "container levels keep passed waypoints in sight";
    Frames(220);
    EXPECT_EQ(c1->GetComponent<Rigidbody>(), nullptr) << "the body goes 4 s later";
    EXPECT_EQ(level->currentContainer, 1) << "counted once";

    // The container-side form: any object tagged Drop counts it, once, and the guide stays.
    c2->GetTransform().SetPosition(Obj("DropZone")->GetTransform().Position() + Vec3(0, 1.39f, 0));
    Frames(3);
    EXPECT_EQ(level->currentContainer, 2);
    EXPECT_TRUE(level->allContainersDropped);
    EXPECT_EQ(c2->Parent(), Obj("DropZone"));
    EXPECT_EQ(c2->Tag(), "Untagged");
    EXPECT_EQ(c2->GetComponent<DroppingContainerHandler>(), nullptr);
    EXPECT_TRUE(log.Has("dropped at point"));
    EXPECT_EQ(Current(), &Obj("Container2")->GetTransform());
    c2->GetTransform().SetPosition(Obj("DropPoint")->GetTransform().Position() + Vec3(3, 1.39f, 0));
    Frames(5);
    EXPECT_EQ(level->currentContainer, 2);
}

// The magnet as a solid body of its own: the touch of its contact takes the container too.
TEST_F(Cargo, AMagnetWithItsOwnBodyTakesByContact) {
    Magnet().GetComponent<BoxCollider>()->SetTrigger(false);
    auto* body = Magnet().AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    LowerMagnetOnto(Vec3(0, 2.3f, 30));
    EXPECT_EQ(Obj("Container1")->Parent(), &Magnet());
    EXPECT_TRUE(Heli().isMagnetOn);
}

TEST_F(Cargo, AMagnetSwitchedOnByTheButtonTakesNothing) {
    Heli().MagneticContainerBtn();
    ASSERT_TRUE(Heli().isMagnetOn);
    LowerMagnetOnto(Vec3(0, 2.3f, 30));
    EXPECT_NE(Obj("Container1")->Parent(), &Magnet());
    EXPECT_TRUE(missiontest::gNotes.empty());
}

}  // namespace
