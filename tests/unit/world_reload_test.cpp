// The shipped game scene after a level's end: CONTINUE (or RETRY) reloads the scene in place,
// keeping the still world, and must leave it exactly as a full load of the scene does: the
// helicopter, fuel, HUD, guide, weather, timers and the world's moving parts, right after the
// load and after a while of play. Levels won and lost, into a storm and out of it, and past the
// last level into free flight.

#include "helicopter/HelicopterController.h"
#include "level_launch_fixture.h"
#include "state_snapshot.h"

namespace {

using namespace skylift;

constexpr double kReloadFrame = 1.0 / 60;

class ShippedReload : public flowtest::LevelLaunchFixture {
protected:
    bool Shown(const sky::Handle<sky::Object>& o) const { return o && o->ActiveInHierarchy(); }

    struct States {
        std::vector<std::string> afterLoad, inPlay;
    };

    /// Level n played a while and ended (won or crashed), then the end screen's button: the
    /// states after the reload it asks for.
    States Run(int n, bool win, bool inPlace) {
        TearDown();
        SetUp();
        engine->SetReloadInPlace(inPlace);
        std::string error;
        EXPECT_TRUE(Launch(n, &error, kReloadFrame)) << error;
        if (Shown(hud().ObjectiveDialogue)) hud().GoBtn();
        Frames(90, kReloadFrame);
        if (win) {
            // As if the rings or containers were done.
            level()->allCheckpointsAchieved = true;
            level()->allContainersDropped = true;
            level()->LevelSuccess();
        } else {
            gm().Helicopter()->GameOver();
        }
        Frames(180, kReloadFrame);
        EXPECT_TRUE(Shown(hud().finishScreen)) << "the end screen is up";
        EXPECT_EQ(hud().isFinish, win);
        if (win)
            hud().OnClickContinueButton();
        else
            gm().restartLevel();
        Frames(1, kReloadFrame);
        EXPECT_EQ(engine->LastLoad().inPlace, inPlace);
        if (inPlace) {
            EXPECT_GT(engine->LastLoad().keptObjects, 5000u) << "most of the world is kept";
        }
        States s;
        Frames(2, kReloadFrame);
        s.afterLoad = sky::test::StateLines(*engine);
        if (Shown(hud().ObjectiveDialogue)) hud().GoBtn();
        Frames(60, kReloadFrame);
        s.inPlay = sky::test::StateLines(*engine);
        return s;
    }
};

TEST_F(ShippedReload, LeavesNothingOfTheLastLevelBehind) {
    struct Case {
        int level;
        bool win;
        const char* what;
    };
    const Case cases[] = {
        {1, true, "won, CONTINUE to level 2"},
        {10, true, "won in the storm, CONTINUE to a clear level 11"},
        {3, false, "crashed, RETRY"},
        {24, true, "the last level won, CONTINUE into free flight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const States inPlace = Run(c.level, c.win, true);
        const States full = Run(c.level, c.win, false);
        EXPECT_EQ(sky::test::FirstDifference(inPlace.afterLoad, full.afterLoad), "");
        EXPECT_EQ(sky::test::FirstDifference(inPlace.inPlay, full.inPlay), "");
    }
}

}  // namespace
