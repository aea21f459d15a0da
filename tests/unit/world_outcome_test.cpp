// The shipped levels' outcome through the real loop: a chase lost by never flying stays lost
// (the car stops, its last detector wins nothing), and a landing on a finish pad that is live
// from the start, with the rings or containers not done, never lowers a stored record.

#include "data/SceneFile.h"
#include "helicopter/HelicopterController.h"
#include "level_launch_fixture.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "world_boxes.h"

namespace {

using namespace skylift;
using sky::Vec3;

constexpr double kFrame = 1.0 / 60;

class ShippedOutcome : public flowtest::LevelLaunchFixture {
protected:
    /// Starts the game on level n as --level does, and presses the objective dialog's GO.
    void Play(int n) {
        std::string error;
        ASSERT_TRUE(Launch(n, &error, kFrame)) << error;
        ASSERT_NE(level(), nullptr);
        hud().GoBtn();
    }
    /// The end-of-level screen is up (the HUD's own reference: the layout may name it anything).
    bool EndScreen() const {
        const sky::Object* screen = hud().finishScreen.Get();
        return screen && screen->ActiveInHierarchy();
    }
    bool Lost() const { return EndScreen() && !hud().isFinish; }
    int Record(int n) const {
        return store().HasKey(LevelHandler::StarKey(n)) ? store().GetInt(LevelHandler::StarKey(n)) : -1;
    }
};

// Levels 5 and 14: GO, then the helicopter stays where it is. The car gets away; it must stop
// there, and neither its last detector (bound to LevelSuccess) nor anything else may turn the
// failure into a win, pay coins or store stars. Run past the moment the car would have
// reached that detector.
TEST_F(ShippedOutcome, AChaseLostByNeverFlyingStaysLost) {
    for (int n : {5, 14}) {
        SCOPED_TRACE("level " + std::to_string(n));
        TearDown();
        SetUp();
        Play(n);
        ASSERT_FALSE(level()->vehicles.empty());
        const sky::PathFollower* car = level()->vehicles[0].Get();
        ASSERT_NE(car, nullptr);
        int lostAt = -1;
        Vec3 carAtLoss(0);
        for (int f = 0; f < 4800; ++f) {
            Frames(1, kFrame);
            if (lostAt < 0 && Lost()) {
                lostAt = f;
                carAtLoss = car->GetTransform().Position();
            }
        }
        ASSERT_GE(lostAt, 0) << "the car got away";
        EXPECT_TRUE(Lost()) << "still the failure screen";
        EXPECT_FALSE(hud().isFinish);
        EXPECT_EQ(Record(n), -1) << "no stars stored";
        EXPECT_FALSE(store().HasKey("Coins")) << "no coins paid";
        EXPECT_EQ(store().GetInt("lastPlayedLevel"), n) << "RETRY replays it";
        EXPECT_TRUE(flowtest::Near(car->GetTransform().Position(), carAtLoss))
            << "the car stopped when it got away";
        EXPECT_FALSE(car->Finished());
    }
}

// Every level whose finish pad is live from the start and whose win needs rings or containers
// first: landing there early stores 1 on an empty record and leaves a 3-star record at 3, and
// shows no success screen either way.
TEST_F(ShippedOutcome, ALandingShortOfTheGateNeverLowersTheRecord) {
    Load("Game");
    const std::vector<std::string> list = engine->FindComponent<LevelManager>()->_levelPrefabs;
    std::vector<int> livePads;
    for (int n : worldtest::ExistingLevels(list)) {
        std::unique_ptr<sky::Object> tree = engine->LoadTemplate(list[size_t(n)]).Build(*engine);
        const auto* handler = tree->GetComponent<LevelHandler>();
        if (!handler || !(handler->checkPointLevel || handler->saveContainers)) continue;
        bool live = false;
        tree->ForEachInTree([&](sky::Object& o) {
            bool active = true;
            for (const sky::Transform* t = &o.GetTransform(); t; t = t->Parent())
                active = active && t->GetObject().ActiveSelf();
            live = live || (o.Tag() == "Finish" && active);
        });
        if (live) livePads.push_back(n);
    }
    ASSERT_FALSE(livePads.empty());
    for (int n : livePads) {
        SCOPED_TRACE("level " + std::to_string(n));
        TearDown();
        SetUp();
        Play(n);
        sky::Object* pad = engine->FindWithTag("Finish");
        ASSERT_NE(pad, nullptr);
        const auto* padBox = pad->GetComponent<sky::BoxCollider>();
        ASSERT_NE(padBox, nullptr);
        const worldtest::Box3 top = worldtest::WorldBox(*padBox);
        sky::Object& heliObject = *Obj("Helicopter");
        const auto* gear = heliObject.GetComponent<sky::BoxCollider>();
        ASSERT_NE(gear, nullptr);
        auto* body = heliObject.GetComponent<sky::Rigidbody>();
        // Set down with the landing gear just touching the pad's top, then lifted off again.
        auto land = [&] {
            const float gearBottom = worldtest::WorldBox(*gear).lo.y - heli().Position().y;
            heli().SetPosition(
                Vec3((top.lo.x + top.hi.x) / 2, top.hi.y - gearBottom - 0.02f, (top.lo.z + top.hi.z) / 2));
            if (body) body->SetVelocity(Vec3(0));
            Frames(6, kFrame);
        };
        auto liftOff = [&] {
            heli().SetPosition(heli().Position() + Vec3(0, 8, 0));
            if (body) body->SetVelocity(Vec3(0));
            Frames(6, kFrame);
        };
        ASSERT_EQ(Record(n), -1);
        land();
        ASSERT_TRUE(gm().Helicopter()->IsOnGround) << "landed on " << pad->Name();
        EXPECT_EQ(Record(n), 1) << "an empty record rises to 1";
        EXPECT_FALSE(hud().isFinish);

        liftOff();
        store().SetInt(LevelHandler::StarKey(n), 3);
        land();
        ASSERT_TRUE(gm().Helicopter()->IsOnGround);
        EXPECT_EQ(Record(n), 3) << "a 3-star record stays";
        EXPECT_FALSE(hud().isFinish);
        EXPECT_FALSE(EndScreen());
    }
}

}  // namespace
