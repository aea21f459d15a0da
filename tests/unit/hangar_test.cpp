// The helicopter roster: what its ratings mean in flight, the shipped roster, and every
// helicopter flying as its ratings say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Math.h"
#include "data/SceneFile.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "menu/HelicopterRatings.h"
#include "menu/StoreHeliFan.h"
#include "menu/StoreHelicopter.h"
#include "menu_fixture.h"
#include "physics/Rigidbody.h"

using namespace sky;
using namespace skylift;
using skylift::test::kShippedAssets;

namespace {

TEST(HelicopterRatings, FiftyIsTheBaseTuningAndTheRangeIsTwentyPercentEachWay) {
    struct Case {
        int rating;
        float factor;
    };
    for (Case c : {Case{-10, 0.8f}, Case{0, 0.8f}, Case{25, 0.9f}, Case{50, 1.0f}, Case{100, 1.2f}, Case{300, 1.2f}})
        EXPECT_FLOAT_EQ(RatingFactor(c.rating), c.factor) << c.rating;
}

// The shipped hangar and the game scene behind it.
class ShippedHangar : public skylift::test::MenuFixture {
protected:
    ShippedHangar() : MenuFixture(kShippedAssets) {}

    struct Entry {
        bool isBought;
        int32_t priceCoins, myAcceleration, mySpeed, myHandling;
    };
    /// The roster as built from its file: name and record of each helicopter, in order.
    std::vector<std::pair<std::string, Entry>> Roster() {
        std::unique_ptr<Object> roster = engine->LoadTemplate("helicopters/Roster").Build(*engine);
        std::vector<std::pair<std::string, Entry>> out;
        for (const auto& model : roster->Children()) {
            const StoreHelicopter* r = model->GetComponent<StoreHelicopter>();
            EXPECT_NE(r, nullptr) << model->Name();
            if (r) out.push_back({model->Name(), {r->isBought, r->priceCoins, r->myAcceleration, r->mySpeed, r->myHandling}});
        }
        return out;
    }
};

TEST_F(ShippedHangar, TheRosterHasFourHelicoptersOrMoreAndBellIsTheStarter) {
    const auto roster = Roster();
    ASSERT_GE(roster.size(), 4u);
    EXPECT_EQ(roster[0].first, "Bell 407");
    const std::set<std::string> keys = {"TutorialOver", "lastPlayedLevel", "Coins", "Store", "SelectedHelicopter",
                                        "Sounds", "LeftHandMode", "AppClose"};
    std::set<std::string> names;
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "names are unique";
        EXPECT_FALSE(keys.count(name) || name.rfind("LevelsStar", 0) == 0) << "a name is an ownership key";
        EXPECT_EQ(record.isBought, name == "Bell 407") << "only the starter is owned from the start";
        EXPECT_EQ(record.priceCoins == 0, name == "Bell 407");
        EXPECT_GE(record.priceCoins, 0);
        for (int rating : {record.myAcceleration, record.mySpeed, record.myHandling}) {
            EXPECT_GE(rating, 0);
            EXPECT_LE(rating, 100);
        }
    }

    // The flown helicopter's models: a hull whose first two children are the rotors it spins.
    std::unique_ptr<Object> heli = engine->LoadTemplate("Helicopter").Build(*engine);
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        Transform* model = heli->GetTransform().Find(name);
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->GetObject().ActiveSelf()) << "all models start hidden";
        Rigidbody* hull = model->GetObject().GetComponentInChildren<Rigidbody>(true);
        ASSERT_NE(hull, nullptr);
        ASSERT_GE(hull->GetTransform().ChildCount(), 3u);
        for (size_t i : {0u, 1u}) {
            Object& rotor = hull->GetTransform().Child(i)->GetObject();
            EXPECT_NE(rotor.GetComponent<HeliRotorController>(), nullptr) << rotor.Name();
            EXPECT_NE(rotor.GetComponent<StoreHeliFan>(), nullptr) << rotor.Name() << " idles on display";
        }
    }
}

// Every helicopter of the roster flown on the shipped template: its flight values follow its
// ratings within 20 % of the base tuning, and each still keeps up with a car, stops and climbs.
TEST_F(ShippedHangar, EveryHelicopterFliesAsItsRatingsSayAndCanWinTheLevels) {
    const auto roster = Roster();
    std::map<std::string, float> topSpeed;
    struct Tuning {
        float forward, engine, turn, side, tilt;
    } base{};
    bool haveBase = false;
    for (const auto& [name, record] : roster) {
        SCOPED_TRACE(name);
        store().SetString("SelectedHelicopter", name);
        StartEngine(kShippedAssets);
        const nlohmann::json doc = {
            {"objects",
             {{{"name", "Ground"},
               {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {4000, 1, 4000}}}}}},
              {{"name", "Stick"}, {"components", {{{"type", "MobileInputController"}}}}},
              {{"template", "Helicopter"}}}}};
        for (auto& root : BuildScene(doc, "flight", *engine)) engine->Attach(std::move(root));
        auto* heli = engine->Find("Helicopter")->GetComponent<HelicopterController>();
        auto* stick = engine->Find("Stick")->GetComponent<MobileInputController>();
        auto* body = heli->GetObject().GetComponent<Rigidbody>();
        ASSERT_TRUE(heli->GetObject().GetTransform().Find(name)->GetObject().ActiveSelf());

        if (name == "Bell 407") {
            // The starter flies the base tuning.
            base = {heli->ForwardForce, heli->engineSpeed, heli->TurnTiltForce, heli->sideMoveSpeed, heli->tiltSpeed};
            haveBase = true;
        }
        ASSERT_TRUE(haveBase) << "the starter comes first";
        EXPECT_FLOAT_EQ(heli->ForwardForce, base.forward * RatingFactor(record.mySpeed));
        EXPECT_FLOAT_EQ(heli->engineSpeed, base.engine * RatingFactor(record.myAcceleration));
        EXPECT_FLOAT_EQ(heli->TurnTiltForce, base.turn * RatingFactor(record.myHandling));
        EXPECT_FLOAT_EQ(heli->sideMoveSpeed, base.side * RatingFactor(record.myHandling));
        EXPECT_FLOAT_EQ(heli->tiltSpeed, base.tilt * RatingFactor(record.myHandling));

        auto fly = [&](float seconds) {
            for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) engine->RunFrame(1.0 / 60);
        };
        fly(0.5f);
        heli->OnClickDownMoveUp();
        fly(2);
        EXPECT_GT(heli->GetTransform().Position().y, 20) << "climbs briskly";
        heli->OnClickUpMoveUp();
        fly(1);
        stick->PointPosition = Vec2(0, 1);
        fly(6);
        topSpeed[name] = glm::length(body->velocity());
        EXPECT_GT(topSpeed[name], 30) << "keeps up with a car";
        EXPECT_LT(topSpeed[name], 55) << "but is no rocket";
        stick->PointPosition = Vec2(0);
        fly(4);
        EXPECT_LT(glm::length(body->velocity()), 1) << "at rest 4 s after letting go";
    }
    // A higher speed rating flies faster.
    for (const auto& [a, ra] : roster)
        for (const auto& [b, rb] : roster)
            if (ra.mySpeed > rb.mySpeed) {
                EXPECT_GT(topSpeed[a], topSpeed[b]) << a << " against " << b;
            }
}

}  // namespace
