// Game-scene start, level loading, restart, level markers and their labels.

#include <array>
#include <filesystem>

#include "flow/LevelCanvas.h"
#include "flow/LevelNumberSpawner.h"
#include "flow_fixture.h"
#include "helicopter/HelicopterController.h"
#include "missions/Checkpoint.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "ui/Image.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;
using flowtest::Near;

namespace {

// Drives the game scene from its first frame through level start, restart and the markers that
// launch levels, and checks where the helicopter, cameras, sky, dialog and clock end up. The
// settings store steers the start: with TutorialOver unset nothing moves, with it set the
// helicopter goes to a free-flight point or into the level named by lastPlayedLevel. These keys
// must therefore be written before the load whose first frame reads them. A last test runs the
// same steps over the shipped scene and its level files.
class SceneStart : public flowtest::FlowFixture {};

TEST_F(SceneStart, FreshStoreMovesNothingAndLoadsNothing) {
    // A remembered level is stored on purpose: without TutorialOver it must not be resumed.
    store().SetInt("lastPlayedLevel", 2);
    Load();
    Frames(5);
    EXPECT_TRUE(Near(heli().Position(), {0, 2, 0}));
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(engine->ActiveScene().FindComponent<LevelHandler>(), nullptr);
    EXPECT_TRUE(Shown("Markers"));
    EXPECT_EQ(engine->TimeScale(), 1);
    EXPECT_EQ(gm().currentLevelNumber, 0);
}

TEST_F(SceneStart, AfterTutorialStartPointsAreDrawnUniformlyAmongTheFirstThree) {
    store().SetInt("TutorialOver", 1);
    const std::array<Vec3, 4> points{Vec3{100, 1, 0}, Vec3{200, 1, 0}, Vec3{300, 1, 0}, Vec3{400, 1, 0}};
    // Counts how often each start point is drawn. The fourth point is listed only to prove that it
    // is never used.
    std::array<int, 4> hits{};
    const int runs = 300;
    for (int i = 0; i < runs; ++i) {
        Load();
        // Stays at -1 when the helicopter is within 0.001 of none of the points, which ends the
        // test at once.
        int which = -1;
        for (size_t p = 0; p < points.size(); ++p)
            if (Near(heli().Position(), points[p])) which = int(p);
        ASSERT_GE(which, 0) << "run " << i << ": the helicopter is at no start point";
        ++hits[size_t(which)];
        // The second start point is turned by 180 degrees, which shows that the heading is taken
        // over along with the position.
        if (which == 1) {
            EXPECT_NEAR(heli().EulerAngles().y, 180, 0.01f);
        }
    }
    EXPECT_EQ(hits[3], 0);
    // A fair draw gives 100 hits for each point with a standard deviation of about 8, so 35 leaves
    // room of about four deviations. The fixture seeds the global generator with a fixed number.
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(hits[size_t(p)], runs / 3, 35) << "start point " << p;
    EXPECT_EQ(level(), nullptr);
}

TEST_F(SceneStart, ResumesTheLastPlayedLevelWithItsDialogOpen) {
    store().SetInt("TutorialOver", 1);
    store().SetInt("lastPlayedLevel", 1);
    Load();
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->mainObjective, "Rescue the climber");
    EXPECT_EQ(gm().currentLevelNumber, 1);
    EXPECT_TRUE(Shown("Dialog"));
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_EQ(Obj("Objective")->GetComponent<Text>()->text, "Rescue the climber");
    EXPECT_EQ(Obj("Mission2")->GetComponent<Text>()->text, "Land at the hospital");
    EXPECT_TRUE(Near(heli().Position(), {2030, 40, 60}));
    EXPECT_FALSE(Shown("Markers"));
    const HelicopterController* controller = gm().Helicopter();
    ASSERT_NE(controller, nullptr);
    EXPECT_GT(controller->_engineCurrentSpeed, 0) << "the engine is started in the air";
    EXPECT_FALSE(controller->IsOnGround);
    // These frames cover 0.6 s of real time, but the dialog holds the time scale at 0, so the
    // started helicopter must not drift.
    Frames(30);
    EXPECT_TRUE(Near(heli().Position(), {2030, 40, 60})) << "the world stands still behind the dialog";
}

// A stored level that the list no longer has: logged, forgotten, and the flight starts free.
TEST_F(SceneStart, UnknownStoredLevelFallsBackToFreeFlight) {
    LogCapture log;
    store().SetInt("TutorialOver", 1);
    store().SetInt("lastPlayedLevel", 9);
    Load();
    EXPECT_EQ(level(), nullptr);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "level 9"));
    EXPECT_TRUE(Shown("Markers"));
    EXPECT_EQ(engine->TimeScale(), 1);
    // Height tells the outcomes apart: start points lie at 1, while the scene places the
    // helicopter at 2.
    EXPECT_NEAR(heli().Position().y, 1, 1e-4f) << "placed at a free-flight start point";
}

// A stored level whose template cannot be built (broken, or its file gone) is treated the same:
// logged, forgotten, and the flight starts free with the engine off.
TEST_F(SceneStart, StoredLevelThatCannotBeBuiltFallsBackToFreeFlight) {
    for (const char* name : {"data_broken", "flow_gone"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        // Both keys are written in every pass because the fallback of the previous one resets
        // lastPlayedLevel to 0.
        store().SetInt("TutorialOver", 1);
        store().SetInt("lastPlayedLevel", 3);
        // Loads without the fixture's Load, which would run the first frame at once. The bad name
        // has to join the list before that frame; after the three fixture levels it gets index 3,
        // the stored level.
        engine->LoadSceneNow("flow_game");
        lm()._levelPrefabs.push_back(name);
        Frames(1);
        EXPECT_EQ(level(), nullptr);
        EXPECT_EQ(gm().currentLevelNumber, 0);
        EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
        EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "level 3"));
        EXPECT_TRUE(Shown("Markers"));
        EXPECT_NEAR(heli().Position().y, 1, 1e-4f) << "placed at a free-flight start point";
        const HelicopterController* controller = gm().Helicopter();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->_engineCurrentSpeed, 0) << "the engine is not started";
    }
}

class StartLevel : public flowtest::FlowFixture {};

// Starts level 1 by hand on a store without TutorialOver, so the load itself starts nothing and
// all that is checked comes from StartLevel.
TEST_F(StartLevel, StepsPlaceTheHelicopterAndSetTheWorld) {
    LogCapture log;
    Load();
    lm().StartLevel(1);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(gm()._levelManager.Get(), &level()->GetTransform());
    EXPECT_FALSE(Shown("Markers"));
    EXPECT_TRUE(Shown("Waypoint Arrow"));
    EXPECT_FALSE(Shown("MiniMap"));
    EXPECT_TRUE(Shown("Fade"));
    // The start point is the template's last child, at the template's own place.
    EXPECT_TRUE(Near(heli().Position(), {2030, 40, 60}));
    EXPECT_NEAR(heli().EulerAngles().y, 270, 0.01f);
    EXPECT_TRUE(Near(Obj("FollowCamera")->GetTransform().Position(), heli().Position()));
    // The map camera takes x and z from the helicopter but stays at height 250.
    EXPECT_TRUE(Near(Obj("MiniMapCamera")->GetTransform().Position(), {2030, 250, 60}));
    EXPECT_TRUE(Shown("Rain"));
    EXPECT_EQ(CurrentSky().name, "Storm");
    EXPECT_TRUE(log.Has("extreame weather conditions"));
}

// Level 0 opens on its briefing and waits for GO, as every other level does.
TEST_F(StartLevel, LevelZeroOpensOnItsBriefingLikeTheOthers) {
    Load();
    lm().StartLevel(0);
    EXPECT_TRUE(Shown("Dialog"));
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_TRUE(Near(heli().Position(), {5, 3, 980}));
    EXPECT_FALSE(Shown("Rain"));
    EXPECT_EQ(CurrentSky().name, "Day");
}

TEST_F(StartLevel, NormalWeatherAfterARainyLevel) {
    LogCapture log;
    Load();
    lm().StartLevel(1);
    ASSERT_TRUE(Shown("Rain"));
    // Level 1 has just logged the weather message, so the capture is emptied before checking that
    // level 2 does not log it.
    log.Clear();
    // Level 2 starts in the same scene without a reload, so StartLevel itself has to undo the rain
    // and the storm sky.
    lm().StartLevel(2);
    EXPECT_FALSE(Shown("Rain"));
    EXPECT_EQ(CurrentSky().name, "Day");
    EXPECT_FALSE(log.Has("extreame weather conditions"));
    EXPECT_EQ(level()->mainObjective, "Put out the fire");
}

TEST_F(StartLevel, IndexOutsideTheListChangesNothing) {
    LogCapture log;
    store().SetInt("TutorialOver", 1);
    Load();
    // The list holds levels 0 to 2, so 3 is the first index past its end. Each refused call logs
    // one error, which makes three.
    for (int index : {-1, 3, 100}) {
        lm().StartLevel(index);
        EXPECT_EQ(level(), nullptr) << index;
    }
    EXPECT_TRUE(Shown("Markers"));
    EXPECT_FALSE(Shown("Waypoint Arrow"));
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST_F(StartLevel, RestartReloadsTheLevelUntilItIsWon) {
    store().SetInt("TutorialOver", 1);
    Load();
    // Goes through the marker, not StartLevel, because the marker also stores the level as last
    // played, and the restart depends on that.
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    ASSERT_EQ(engine->TimeScale(), 0);
    gm().restartLevel();
    // The clock runs again as soon as restartLevel returns, before any frame; the reload shows
    // only after the frames below.
    EXPECT_EQ(engine->TimeScale(), 1);
    Frames(2);
    ASSERT_NE(level(), nullptr) << "the reload resumes level 1";
    EXPECT_EQ(gm().currentLevelNumber, 1);
    EXPECT_TRUE(Shown("Dialog"));

    // After a win the reload starts in free flight.
    level()->LevelSuccess();
    gm().restartLevel();
    Frames(2);
    EXPECT_EQ(level(), nullptr);
    EXPECT_TRUE(Shown("Markers"));
}

class Markers : public flowtest::FlowFixture {};

// Reloads the scene for each stored value, since the markers take their stars from the store when
// the scene starts.
TEST_F(Markers, ShowStoredStarsAndIgnoreOtherValues) {
    const Color unlit{0x55 / 255.0f, 0x55 / 255.0f, 0x55 / 255.0f, 1};
    struct Case {
        // Absence needs its own sentinel because -1 is itself one of the stored values under test.
        int stored;  // -100: key absent
        int lit;     // -1: untouched
    };
    for (Case c :
         {Case{-100, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, -1}, Case{-1, -1}}) {
        if (c.stored == -100)
            store().DeleteKey("LevelsStar1");
        else
            store().SetInt("LevelsStar1", c.stored);
        Load();
        const Color glow = Obj("GlowStar")->GetComponent<Image>()->color;
        for (int i = 0; i < 3; ++i) {
            const Color got = Obj("Star" + std::to_string(i + 1))->GetComponent<MeshRenderer>()->color;
            // With lit at -1 no star qualifies, so the stored values 4 and -1 expect three unlit
            // stars, just as 0 does.
            const bool lit = i < c.lit;
            EXPECT_EQ(got.r, lit ? glow.r : unlit.r) << "stored " << c.stored << ", star " << i + 1;
            EXPECT_EQ(got.b, lit ? glow.b : unlit.b) << "stored " << c.stored << ", star " << i + 1;
        }
    }
}

TEST_F(Markers, OnlyThePlayerStartsTheLevel) {
    Load();
    Object* crate = engine->CreateObject("Crate");
    crate->SetTag("Cargo");
    crate->AddComponent<Rigidbody>()->useGravity = false;
    crate->AddComponent<BoxCollider>()->size = Vec3(2);
    // The crate sits at the marker without gravity for three frames. The helicopter is later put
    // at the same spot, so the tag is what has to make the difference.
    crate->GetTransform().SetPosition({-500, 5, 0});
    Frames(3);
    EXPECT_EQ(level(), nullptr);
    EXPECT_FALSE(store().HasKey("lastPlayedLevel"));

    heli().SetPosition({-500, 5, 0});
    Frames(3);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->mainObjective, "Rescue the climber");
    EXPECT_EQ(gm().currentLevelNumber, 1);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 1);
    EXPECT_FALSE(Shown("Markers"));
}

TEST_F(Markers, LabelTurnsOnlyAboutTheVerticalAxis) {
    Load();
    Object* target = engine->CreateObject("Viewer");
    Object* label = engine->CreateObject("Label");
    label->AddComponent<LevelCanvas>()->_target = &target->GetTransform();
    // Pitch and roll are mixed in so that a label copying the whole rotation would fail; only the
    // first case is a pure turn.
    for (Vec3 euler : {Vec3{0, 37, 0}, Vec3{40, -120, 25}, Vec3{-80, 10, 170}, Vec3{0, 179, -60}}) {
        target->GetTransform().SetEulerAngles(euler);
        Frames(1);
        const Vec3 got = label->GetTransform().EulerAngles();
        EXPECT_NEAR(got.x, 0, 1e-3f) << euler.x << "," << euler.y << "," << euler.z;
        EXPECT_NEAR(got.z, 0, 1e-3f);
        // The label faces where the target faces, seen from above.
        Vec3 f = target->GetTransform().Forward(), g = label->GetTransform().Forward();
        // The target's flattened direction is normalized because pitch shortens it, to about 0.77
        // at 40 degrees. The label's is not, so a tilted label would also lower the product.
        EXPECT_NEAR(glm::dot(glm::normalize(Vec2(f.x, f.z)), Vec2(g.x, g.z)), 1, 1e-3f);
    }
}

}  // namespace

namespace {

// The shipped game scene and its levels load and fit together.
class ShippedContent : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // Runs after the base SetUp because it replaces the engine made there; the store opened on
        // the temporary folder stays in use.
        UseShippedContent();
    }
};

TEST_F(ShippedContent, GameSceneStartsEveryLevel) {
    // One capture spans the whole test, so an error from any load, start or frame fails the final
    // check.
    LogCapture log;
    Load("Game");
    ASSERT_NE(GameManager::instance, nullptr);
    ASSERT_NE(GamePlayUiManager::instance, nullptr);
    LevelManager* manager = engine->FindComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(gm().PlayerPosition.size(), 3u);
    // The list names every level by its number; levels still being built have no file yet
    // (and no marker), and are skipped here.
    const std::vector<std::string> names = manager->_levelPrefabs;
    // The names are a copy because the loads in the loop replace the scene, and with it the
    // manager they came from.
    const size_t levels = names.size();
    ASSERT_EQ(levels, 25u);
    size_t built = 0;
    for (size_t n = 0; n < levels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        EXPECT_EQ(names[n], "level_" + std::to_string(n));
        if (!std::filesystem::exists(std::string(SKY_ASSET_DIR) + "/levels/level_" + std::to_string(n) +
                                     ".json"))
            continue;
        ++built;
        Load("Game");
        // The manager is looked up again after each load, since the earlier pointer belongs to the
        // scene that was replaced.
        engine->FindComponent<LevelManager>()->StartLevel(int(n));
        ASSERT_NE(level(), nullptr);
        EXPECT_FALSE(level()->mainObjective.empty());
        EXPECT_EQ(level()->missions.size(), 3u);
        // The count typed into the level file must match the rings in it: with too high a total,
        // the last ring would not open the gate.
        EXPECT_EQ(size_t(level()->totalCheckpoints),
                  engine->ActiveScene().FindComponents<Checkpoint>().size());
        Frames(5);
    }
    EXPECT_GE(built, 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
