// Starting the shipped game scene on a chosen level (the command line's --level N): the level
// runs as if its marker had been touched, the tutorial counts as over for the run, and the
// store gets only the key the marker writes.

#include "level_launch_fixture.h"

namespace {

using namespace skylift;

using LevelLaunch = flowtest::LevelLaunchFixture;

TEST_F(LevelLaunch, StartsTheLevelAsItsMarkerWouldAndResumesItAfterARestart) {
    std::string error;
    ASSERT_TRUE(Launch(1, &error)) << error;
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(gm().currentLevelNumber, 1);
    EXPECT_TRUE(Shown("ObjectiveDialogue"));
    EXPECT_FALSE(Shown("LevelSelection"));
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 1);
    EXPECT_FALSE(store().HasKey("TutorialOver"));

    // A restart reloads the scene: the tutorial still counts as over, so the level comes back.
    sky::SetTimeScale(1);
    gm().restartLevel();
    Frames(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(gm().currentLevelNumber, 1);
    EXPECT_FALSE(store().HasKey("TutorialOver"));
}

TEST_F(LevelLaunch, LevelZeroStartsAfterTheFirstFrameOnItsBriefing) {
    store().SetInt("lastPlayedLevel", 1);  // left from an earlier run: not resumed
    std::string error;
    ASSERT_TRUE(Launch(0, &error)) << error;
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(gm().currentLevelNumber, 0);
    EXPECT_TRUE(Shown("ObjectiveDialogue")) << "as every level opens";
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
    // Exactly one level in the world.
    EXPECT_EQ(engine->ActiveScene().FindComponents<LevelHandler>().size(), 1u);
}

TEST_F(LevelLaunch, ALevelOutsideTheListIsRefusedAndChangesNothing) {
    for (int bad : {25, 1000}) {
        std::string error;
        EXPECT_FALSE(Launch(bad, &error));
        EXPECT_NE(error.find("there is no level " + std::to_string(bad)), std::string::npos) << error;
        EXPECT_NE(error.find("0 to 24"), std::string::npos) << error;
    }
    EXPECT_FALSE(store().HasKey("lastPlayedLevel"));
    EXPECT_EQ(TutorialOverValue(), 0);
}

}  // namespace
