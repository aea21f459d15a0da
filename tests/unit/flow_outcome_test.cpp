// Level outcome: the star table of LevelSuccess, the success screen's payout, checkpoints and
// the collectable star.

#include <functional>
#include <limits>

#include "anim/Animator.h"
#include "flow/LevelComplateStarsHandler.h"
#include "flow_fixture.h"
#include "missions/Checkpoint.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "ui/Image.h"

using namespace sky;
using namespace skylift;

namespace {

// Checks what a finished level records, shows and pays, by driving LevelHandler, the success
// screen and GameData inside the fixture's game scene. A case fills the settings store, loads the
// scene, sets flags on a LevelHandler and calls LevelSuccess, then reads back the star record, the
// screen and the coins. Coins live in two places, the stored "Coins" and the live GameData total,
// so a case that pays into a live total gives both the same start. Store and live total outlast a
// scene load, so cases take a fresh level number or write their starting values again.
class Outcome : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The guide's call list is a global that outlives the engine, so without this a ring test
        // would also see the calls of an earlier test.
        flowtest::gGuideCalls.clear();
        Load();
    }
    /// A level root in the world with a LevelHandler, made current as level n.
    LevelHandler* MakeLevel(int n) {
        Object* root = engine->CreateObject("Level" + std::to_string(n));
        auto* handler = root->AddComponent<LevelHandler>();
        // _levelManager points at the root of the level being played and the number selects its
        // star record, so both have to be in place before LevelSuccess runs.
        gm()._levelManager = &root->GetTransform();
        gm().currentLevelNumber = n;
        return handler;
    }
    int Stars(int n) const { return store().GetInt(LevelHandler::StarKey(n)); }
};

// Every mission type, with its gate passed and not, and its bonus met and not.
TEST_F(Outcome, StarTable) {
    // Star rows earn the third star through collectedStar, Distance rows by leaving
    // distanceNotMaintained false.
    enum class Bonus { Star, Distance };
    struct Row {
        const char* name;
        std::function<void(LevelHandler&)> set;
        std::function<void(LevelHandler&)> passGate;  // empty: no gate
        Bonus bonus;
        const char* message;  // "" for none
        bool pausesVehicles;
        bool completes;
    };
    // A row's set function raises one mission flag and nothing else; the gate and the bonus are
    // applied separately in the loop, so each combination starts from a plain handler.
    const std::vector<Row> rows{
        {"checkPointLevel", [](LevelHandler& l) { l.checkPointLevel = true; },
         [](LevelHandler& l) { l.allCheckpointsAchieved = true; }, Bonus::Star, "CheckPoint Achieved Finish",
         false, true},
        {"chaseLevel",
         [](LevelHandler& l) { l.chaseLevel = true; },
         {},
         Bonus::Distance,
         "Chase complete....Level Finished",
         true,
         true},
        {"policeChase",
         [](LevelHandler& l) { l.policeChase = true; },
         {},
         Bonus::Distance,
         "Police Chase complete....Level Finished",
         true,
         true},
        {"shipParking", [](LevelHandler& l) { l.shipParking = true; }, {}, Bonus::Star, "", true, true},
        {"isTankChase",
         [](LevelHandler& l) { l.isTankChase = true; },
         {},
         Bonus::Distance,
         "Tank Destroyed....Level Finished",
         false,
         true},
        {"rescueMission",
         [](LevelHandler& l) { l.rescueMission = true; },
         {},
         Bonus::Star,
         "Succesfully rescue....Level Finished",
         false,
         false},
        {"waterTank",
         [](LevelHandler& l) { l.waterTank = true; },
         {},
         Bonus::Star,
         "Succesfully Fire Extinguish....Level Finished",
         false,
         false},
        {"saveContainers", [](LevelHandler& l) { l.saveContainers = true; },
         [](LevelHandler& l) { l.allContainersDropped = true; }, Bonus::Star,
         "Succesfully SaveContainers....Level Finished", false, false},
        {"oxygenTanks",
         [](LevelHandler& l) { l.oxygenTanks = true; },
         {},
         Bonus::Star,
         "Succesfully OxygenCylinder....Level Finished",
         false,
         false},
    };
    // Each combination gets its own level number because the store survives Load and a record
    // never goes down. The two gated rows give four combinations and the other seven give two, so
    // n runs from 1 to 22.
    int n = 0;
    for (const Row& row : rows) {
        for (bool gate : {true, false}) {
            // Without a gate there is nothing to fail, so such a row runs only with gate true and
            // always expects the success screen.
            if (!gate && !row.passGate) continue;
            for (bool bonus : {true, false}) {
                ++n;
                SCOPED_TRACE(std::string(row.name) + (gate ? ", gate passed" : ", gate not passed") +
                             (bonus ? ", bonus met" : ", bonus not met"));
                // The scene is loaded before the level is made, since the managers that MakeLevel
                // writes to belong to the loaded scene. The log capture starts after it, so
                // messages from loading are not counted.
                Load();
                LogCapture log;
                LevelHandler* l = MakeLevel(n);
                Object* car = engine->CreateObject("Car");
                auto* follower = car->AddComponent<PathFollower>();
                l->vehicles.push_back(follower);
                row.set(*l);
                if (gate && row.passGate) row.passGate(*l);
                // The distance flag is inverted: a met bonus means distanceNotMaintained is false.
                if (row.bonus == Bonus::Star)
                    l->collectedStar = bonus;
                else
                    l->distanceNotMaintained = !bonus;

                l->LevelSuccess();

                // A failed gate gives 1 star even when the bonus is met; a passed gate gives 2,
                // and the bonus makes it 3.
                const int expected = !gate ? 1 : bonus ? 3 : 2;
                EXPECT_EQ(Stars(n), expected);
                EXPECT_EQ(hud().isFinish, gate) << "the success screen";
                EXPECT_EQ(Shown("Finish"), gate);
                // Some missions reach the success screen without setting levelComplete, so the
                // flag is expected only for rows that ask for it.
                EXPECT_EQ(l->levelComplete, gate && row.completes);
                EXPECT_EQ(follower->Paused(), gate && row.pausesVehicles);
                // An empty message starts with the terminating zero, which skips the check for
                // shipParking.
                if (*row.message) {
                    EXPECT_EQ(log.Has(row.message), gate);
                }
                EXPECT_EQ(log.Has("here iam"), gate && bonus && row.bonus == Bonus::Distance);
            }
        }
    }
}

// A collected star alone earns nothing here: with no mission flag set, the record becomes 1 and
// the screen stays closed.
TEST_F(Outcome, NoMissionFlagOnlyWritesOne) {
    LevelHandler* l = MakeLevel(5);
    l->collectedStar = true;
    l->LevelSuccess();
    EXPECT_EQ(Stars(5), 1);
    EXPECT_FALSE(hud().isFinish);
}

TEST_F(Outcome, FirstFlagInTableOrderDecides) {
    LevelHandler* l = MakeLevel(2);
    l->saveContainers = true;  // its gate is not passed, but the chase comes first
    l->chaseLevel = true;
    l->LevelSuccess();
    // The chase has no gate and its distance flag is untouched, which gives 3. Had the containers
    // decided, their failed gate would have left 1.
    EXPECT_EQ(Stars(2), 3);
}

// A stored record never goes down: a landing short of the gate only raises an empty record to
// 1, and a win stores the better of the record and its own result. The success screen shows and
// pays what this run earned.
TEST_F(Outcome, TheStoredRecordNeverGoesDown) {
    struct Case {
        int stored;  // -1: absent
        bool gate;
        bool star;
        int record;  // stored afterwards
        int paid;    // coins of the success screen (-1: no screen)
    };
    const Case cases[] = {
        {-1, false, false, 1, -1}, {0, false, false, 1, -1},
        {3, false, false, 3, -1},  {2, false, true, 2, -1},
        {-1, true, false, 2, 2},   {1, true, true, 3, 3},
        {3, true, false, 3, 2},    {2, true, true, 3, 3},
        {7, true, false, 2, 2},  // a value that is no star count is replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + (c.gate ? ", gate passed" : ", gate not passed") +
                     (c.star ? ", star" : ""));
        Load();
        // All cases share level 4, so the record is put back each time. Deleting the key tests an
        // absent record apart from a stored 0.
        if (c.stored < 0)
            store().DeleteKey(LevelHandler::StarKey(4));
        else
            store().SetInt(LevelHandler::StarKey(4), c.stored);
        store().SetInt("Coins", 10);
        GameData::instance->totalCoins = 10;
        LevelHandler* l = MakeLevel(4);
        l->saveContainers = true;
        l->allContainersDropped = c.gate;
        l->collectedStar = c.star;
        l->LevelSuccess();
        EXPECT_EQ(Stars(4), c.record);
        EXPECT_EQ(hud().isFinish, c.paid >= 0);
        // The sentinel -1 counts as 0 here, so the coins stay at 10. For a stored 3 won again
        // without the star, the record stays 3 but 2 coins are paid, which makes 12.
        EXPECT_EQ(store().GetInt("Coins"), 10 + std::max(c.paid, 0));
        if (c.paid >= 0) {
            EXPECT_EQ(l->EarnedStars(), c.paid);
            const Image* glow = Obj("GlowStar")->GetComponent<Image>();
            // The lit stars must follow the run and not the record: with 2 paid, stars 1 and 2
            // carry the glow's red value and star 3 does not, even if 3 is stored.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(
                    Obj("WinStar" + std::to_string(i + 1))->GetComponent<Image>()->color.r == glow->color.r,
                    i < c.paid)
                    << "star " << i + 1 << " shows this run's result";
        }
    }
}

// Opens the success screen directly, with no LevelHandler, so that the payout depends on the
// stored record alone. Activating the star group is what triggers it, and the record and level
// number must be written first.
TEST_F(Outcome, SuccessScreenPaysTheStoredValueEachTimeItIsShown) {
    struct Case {
        int stored;
        // A lit count of 0 means the stars are visible but dark; -1 means they are hidden as well.
        int lit;  // stars given the lit look and animated
        const char* message;
        int paid;
    };
    // A value that is no star count is neither shown nor paid.
    for (Case c :
         {Case{0, 0, "All stars false", 0}, Case{1, 1, "", 1}, Case{2, 2, "here is second star true", 2},
          Case{3, 3, "here is Third star true", 3}, Case{7, -1, "", 0}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        Load();
        LogCapture log;
        GameData::instance->totalCoins = 10;
        store().SetInt("Coins", 10);
        gm().currentLevelNumber = 6;
        store().SetInt("LevelsStar6", c.stored);
        Obj("Finish")->SetActive(true);
        Object* group = Obj("StarsWin");
        group->SetActive(true);
        EXPECT_TRUE(log.Has("Levels star value" + std::to_string(c.stored)));
        if (*c.message) {
            EXPECT_TRUE(log.Has(c.message));
        }
        EXPECT_EQ(GameData::instance->totalCoins, 10 + c.paid);
        EXPECT_EQ(store().GetInt("Coins"), 10 + c.paid);
        const Image* glow = Obj("GlowStar")->GetComponent<Image>();
        for (int i = 0; i < 3; ++i) {
            Object* star = Obj("WinStar" + std::to_string(i + 1));
            EXPECT_EQ(star->ActiveSelf(), c.lit >= 0) << "star " << i + 1;
            const bool lit = i < c.lit;
            // Dark stars keep the grey 0x44, which is 68 of 255. With lit at -1 no index is below
            // it, so the hidden stars are expected grey with their animators off.
            EXPECT_EQ(star->GetComponent<Image>()->color.r, lit ? glow->color.r : 0x44 / 255.0f)
                << "star " << i + 1;
            EXPECT_EQ(star->GetComponent<Animator>()->Enabled(), lit) << "star " << i + 1;
        }
        // Hiding and showing the group runs the payout again: a stored 3 takes the total from 10
        // to 13 and then to 16.
        group->SetActive(false);
        group->SetActive(true);
        EXPECT_EQ(GameData::instance->totalCoins, 10 + 2 * c.paid) << "shown again, paid again";
    }
}

TEST_F(Outcome, WonLevelPaysThroughTheSuccessScreen) {
    store().SetInt("Coins", 4);
    GameData::instance->totalCoins = 4;
    LevelHandler* l = MakeLevel(3);
    l->saveContainers = true;
    l->totalContainers = 2;
    // The second call reaches totalContainers and opens the gate. No star is collected, so the
    // level earns 2 and the coins go from 4 to 6.
    l->UpdateContainerCount();
    l->UpdateContainerCount();
    EXPECT_TRUE(l->allContainersDropped);
    l->LevelSuccess();
    EXPECT_EQ(Stars(3), 2);
    EXPECT_EQ(store().GetInt("Coins"), 6);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
}

// Runs the ring and star tests on level 0 of the fixture scene. The level opens with the time
// scale at 0 behind its briefing, so GoBtn has to come after StartLevel and before any flight.
class Rings : public Outcome {
protected:
    void SetUp() override {
        Outcome::SetUp();
        lm().StartLevel(0);
        hud().GoBtn();
        gm().currentLevelNumber = 0;
        Frames(1);
    }
    // Moves a body in one jump, so nothing between the two places is touched. The two frames let
    // physics notice the new position; entering and leaving a ring therefore take two calls.
    void Fly(Object* body, Vec3 to) {
        body->GetTransform().SetPosition(to);
        Frames(2);
    }
};

TEST_F(Rings, CountOnlyThePlayerAndOnlyOnLeaving) {
    LogCapture log;
    Object* drone = engine->CreateObject("Drone");
    drone->SetTag("Enemy");
    // Gravity is off so that the drone stays at ring height during the frames.
    drone->AddComponent<Rigidbody>()->useGravity = false;
    drone->AddComponent<BoxCollider>()->size = Vec3(1);
    Fly(drone, {0, 20, 1050});
    Fly(drone, {0, 20, 1060});
    EXPECT_EQ(level()->currentCheckpoints, 0);
    EXPECT_TRUE(flowtest::gGuideCalls.empty());
    EXPECT_NE(Obj("Ring1"), nullptr);

    Fly(Obj("Helicopter"), {0, 20, 1050});
    EXPECT_EQ(level()->currentCheckpoints, 0) << "entering does not count";
    Fly(Obj("Helicopter"), {0, 20, 1070});
    EXPECT_EQ(level()->currentCheckpoints, 1);
    EXPECT_FALSE(level()->allCheckpointsAchieved);
    // One passed ring makes exactly two guide calls, in this order: the event with the new count,
    // then the change of target.
    EXPECT_EQ(flowtest::gGuideCalls, (std::vector<std::string>{"event 1", "change"}));
    EXPECT_TRUE(log.Has("here is collided with Player"));
    EXPECT_EQ(Obj("Ring1"), nullptr) << "the ring removes itself";

    // A landing before the last ring stores one star and shows nothing.
    level()->LevelSuccess();
    EXPECT_EQ(Stars(0), 1);
    EXPECT_FALSE(hud().isFinish);

    Fly(Obj("Helicopter"), {0, 20, 1100});
    Fly(Obj("Helicopter"), {0, 20, 1120});
    EXPECT_TRUE(level()->allCheckpointsAchieved);
    level()->LevelSuccess();
    // The second ring is the level's last, so the gate is now passed. The earlier landing stored
    // 1, and this win without the star raises it to 2.
    EXPECT_EQ(Stars(0), 2);
    EXPECT_TRUE(hud().isFinish);
}

TEST_F(Rings, CollectableStarPaysOneCoinAtOnce) {
    store().SetInt("Coins", 7);
    GameData::instance->totalCoins = 7;
    Fly(Obj("Helicopter"), {0, 20, 1150});
    EXPECT_EQ(GameData::instance->totalCoins, 8);
    EXPECT_EQ(store().GetInt("Coins"), 8);
    EXPECT_TRUE(level()->collectedStar);
    EXPECT_EQ(Obj("StarObject"), nullptr) << "the whole star goes";
    // Leaving and coming back shows that the pick-up pays once: the total stays at 8.
    Fly(Obj("Helicopter"), {0, 20, 1200});
    Fly(Obj("Helicopter"), {0, 20, 1150});
    EXPECT_EQ(GameData::instance->totalCoins, 8);
}

}  // namespace

namespace {

class CoinTotal : public flowtest::FlowFixture {};

// The first GameData holds the total for the run; the copies that later loads bring vanish.
TEST_F(CoinTotal, SurvivesLoadsAndLaterCopiesRemoveThemselves) {
    // The stored total is written before the load because the new GameData takes its starting
    // value from there.
    store().SetInt("Coins", 12);
    Load();
    GameData* first = GameData::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->totalCoins, 12) << "a game scene opened first does not start from 0";
    first->totalCoins = 20;
    // The live total is 20 while the store still holds 12, so a copy that replaced the first one
    // would show up as a wrong total.
    for (int i = 0; i < 3; ++i) Load();
    EXPECT_EQ(GameData::instance, first);
    EXPECT_EQ(GameData::instance->totalCoins, 20);
    EXPECT_EQ(engine->FindComponents<GameData>().size(), 1u);
}

// Near the largest total a won level or a star pick-up stops there instead of wrapping round to
// a debt, with or without a live total; a negative reward pays nothing.
TEST_F(CoinTotal, TotalsStopAtTheLargestCountAndRewardsAreChecked) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t start;
        int32_t reward;
        int32_t total;
    };
    for (bool live : {true, false}) {
        // The first case would pass the 32-bit limit by 2 and is cut to it, while kMax - 3 plus 3
        // lands on it exactly. A debt is kept as such: -4 plus 3 is -1.
        for (Case c : {Case{kMax - 1, 3, kMax}, Case{kMax, 1, kMax}, Case{kMax - 3, 3, kMax}, Case{5, -2, 5},
                       Case{-4, 3, -1}}) {
            SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.reward) +
                         (live ? "" : ", no GameData"));
            store().SetInt("Coins", c.start);
            Load();
            // A GameData that survived the load still holds the previous case's total, so it is
            // set by hand as well as through the store.
            GameData::instance->totalCoins = c.start;
            if (!live) {
                // The frame after Destroy completes the removal, so AddCoins then finds no live
                // total and has only the stored one to raise.
                engine->Destroy(&GameData::instance->GetObject());
                Frames(1);
            }
            GameData::AddCoins(c.reward);
            if (live) {
                EXPECT_EQ(GameData::instance->totalCoins, c.total);
            }
            EXPECT_EQ(store().GetInt("Coins"), c.total);
        }
    }
    // A won level pays through the success screen, with the same stop.
    store().SetInt("Coins", kMax - 1);
    Load();
    GameData::instance->totalCoins = kMax - 1;
    Object* root = engine->CreateObject("Level3");
    auto* l = root->AddComponent<LevelHandler>();
    gm()._levelManager = &root->GetTransform();
    gm().currentLevelNumber = 3;
    // Ship parking has no gate, so with the star it earns 3, which would take kMax - 1 past the
    // limit.
    l->shipParking = true;
    l->collectedStar = true;
    l->LevelSuccess();
    EXPECT_TRUE(hud().isFinish);
    EXPECT_EQ(GameData::instance->totalCoins, kMax);
    EXPECT_EQ(store().GetInt("Coins"), kMax);
}

TEST_F(CoinTotal, PaymentsWithoutATotalRaiseTheStoredOne) {
    store().SetInt("Coins", 5);
    Load();
    engine->Destroy(&GameData::instance->GetObject());
    Frames(1);
    ASSERT_EQ(GameData::instance, nullptr);
    GameData::AddCoins(3);
    EXPECT_EQ(store().GetInt("Coins"), 8);
}

}  // namespace
