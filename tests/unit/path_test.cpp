/*
 * Drives a path-following component through a real engine in fixed frames of 0.02 s and compares
 * its position, facing, events and finish with distances worked out by hand. The fixture builds a
 * fresh engine for each test; Make puts a follower on a new object, Frames advances time, and Pos
 * reads the result back. Distance covered is speed x 0.02 x frames, so most frame counts are
 * chosen to stop just before or well after a point of interest. The tests ask for the path's
 * length only after at least one frame has run. The last test needs no engine and checks the
 * spline by itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Log.h"
#include "core/Random.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "path/PathFollower.h"
#include "path/Spline.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

using namespace sky;

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    }
    void TearDown() override { engine.reset(); }
    // The fields are set after the component is added but before the first frame, so a test may
    // still change them or add listeners on the returned pointer. The object belongs to the
    // engine, so the pointer must not be used after TearDown.
    PathFollower* Make(std::vector<Vec3> points, float speed, bool loop = false) {
        Object* o = engine->CreateObject("Car");
        auto* p = o->AddComponent<PathFollower>();
        p->points = std::move(points);
        p->speed = speed;
        p->loop = loop;
        return p;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    Vec3 Pos(PathFollower* p) { return p->GetTransform().Position(); }
    std::unique_ptr<Engine> engine;
};

TEST_F(PathTest, ArrivesAtTheEndAtTheExpectedTime) {
    // 10 units at 5 units per second: 2 s, that is 100 frames of 0.02 s.
    PathFollower* p = Make({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 5);
    // 98 frames x 0.02 s x 5 = 9.8 units, so the first frame already moves the car. Stopping two
    // frames early keeps rounding from deciding whether the path has finished.
    Frames(98);
    EXPECT_NEAR(p->Path().Length(), 10.0f, 1e-3f);
    EXPECT_FALSE(p->Finished());
    EXPECT_NEAR(Pos(p).x, 9.8f, 1e-3f);
    // Now 101 frames, or 10.1 units: past the end, so the position must be held at 10.
    Frames(3);
    EXPECT_TRUE(p->Finished());
    EXPECT_NEAR(Pos(p).x, 10.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(p->GetTransform().Forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f) << "faces along the path";
    Frames(10);
    EXPECT_NEAR(Pos(p).x, 10.0f, 1e-4f) << "stops at the end";
}

TEST_F(PathTest, CurvedPathFacesAlongItAndLoops) {
    PathFollower* p = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 8, true);
    Frames(1);
    float lap = p->Path().Length();
    EXPECT_GT(lap, 30.0f);
    for (int i = 0; i < 200; ++i) {
        Vec3 before = Pos(p);
        Frames(1);
        Vec3 moved = Pos(p) - before;
        // The car covers about 0.16 units a frame. A move of almost no length has no usable
        // direction, and normalizing zero gives NaN, so it is skipped.
        if (glm::length(moved) > 1e-4f) {
            // A dot product of 0.95 allows about 18 degrees, because the step is a chord while the
            // facing belongs to the end of that step on the curve.
            EXPECT_GT(glm::dot(glm::normalize(moved), p->GetTransform().Forward()), 0.95f);
        }
    }
    EXPECT_FALSE(p->Finished());
    EXPECT_LT(p->Distance(), lap);
}

// Scenery moves only where frames are drawn; where they are not, it keeps count of its place
// and its end still comes when it would. Anything else moves either way.
TEST_F(PathTest, SceneryStaysPutWhereNothingIsDrawn) {
    for (bool drawn : {true, false})
        for (bool scenery : {true, false}) {
            SCOPED_TRACE(std::string(drawn ? "drawn" : "not drawn") + (scenery ? ", scenery" : ""));
            // Each combination needs its own engine. Calling TearDown first destroys the old one
            // before SetUp creates the next; assigning alone would have both alive for a moment.
            TearDown();
            SetUp();
            engine->SetDrawn(drawn);
            PathFollower* p = Make({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 5);
            p->scenery = scenery;
            int ends = 0;
            p->onEnd.AddListener([&](const MethodArg&) { ++ends; });
            Frames(50);
            // 50 frames x 0.1 = 5 units. The distance is counted in all four cases; only the
            // transform differs.
            EXPECT_NEAR(p->Distance(), 5.0f, 1e-3f);
            const bool moves = drawn || !scenery;
            EXPECT_NEAR(Pos(p).x, moves ? 5.0f : 0.0f, 1e-3f);
            // 110 frames make 11 units, past the 10 of the path, and the end must be reported once
            // even where the object never moved.
            Frames(60);
            EXPECT_TRUE(p->Finished());
            EXPECT_EQ(ends, 1);
        }
}

TEST_F(PathTest, PauseStopsAndResumeGoesOn) {
    PathFollower* p = Make({{0, 0, 0}, {20, 0, 0}}, 5);
    Frames(10);
    p->Pause();
    Vec3 at = Pos(p);
    Frames(100);
    // Exact equality works because a paused follower must not touch the position at all, even over
    // 2 s.
    EXPECT_EQ(Pos(p), at) << "no timed resume";
    p->Resume();
    Frames(1);
    // One frame at speed 5 gives 0.1, so the paused time is not caught up.
    EXPECT_NEAR(Pos(p).x - at.x, 0.1f, 1e-4f);
}

TEST_F(PathTest, SpeedChangeTakesEffectAtOnce) {
    PathFollower* p = Make({{0, 0, 0}, {50, 0, 0}}, 5);
    Frames(10);
    float x = Pos(p).x;
    p->SetSpeed(20);
    Frames(1);
    // 20 x 0.02 = 0.4; the old speed would have given 0.1.
    EXPECT_NEAR(Pos(p).x - x, 0.4f, 1e-4f);
}

TEST_F(PathTest, ControlPointEventsFireOnceEach) {
    PathFollower* p = Make({{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}}, 10);
    std::vector<int> fired(4, 0);
    // Entry i belongs to control point i, so the list must have its size before listeners are
    // added. The listeners take i by value because the loop variable changes, and fired by
    // reference so that the counts come back.
    p->pointEvents.resize(4);
    for (int i = 0; i < 4; ++i)
        p->pointEvents[size_t(i)].AddListener([&fired, i](const MethodArg&) { ++fired[size_t(i)]; });
    int ended = 0;
    p->onEnd.AddListener([&](const MethodArg&) { ++ended; });
    // 15 frames x 0.2 = 3 units, short of point 1 at 4. Point 0 is the start and has already
    // fired.
    Frames(15);
    EXPECT_EQ(fired[1], 0) << "point 1 is 4 units away";
    EXPECT_EQ(fired[0], 1);
    Frames(100);
    EXPECT_EQ(fired, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(ended, 1);
}

TEST_F(PathTest, LoopFiresEveryLap) {
    PathFollower* p = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 20, true);
    std::vector<int> fired(3, 0);
    p->pointEvents.resize(3);
    for (int i = 0; i < 3; ++i)
        p->pointEvents[size_t(i)].AddListener([&fired, i](const MethodArg&) { ++fired[size_t(i)]; });
    Frames(1);
    float lap = p->Path().Length();
    // Two laps and a bit: point 0 at the start and after each lap.
    int frames = int(std::ceil((2 * lap + 1) / (20 * 0.02f)));
    // One frame has already run. With a lap of 35, for example, 71 / 0.4 rounds up to 178 frames,
    // or 71.2 units: point 0 has been passed at 0, 35 and 70, while point 1, at least 10 units
    // into the lap, has not come a third time.
    Frames(frames - 1);
    EXPECT_EQ(fired, (std::vector<int>{3, 2, 2}));
}

// Scenes bind control-point events, for example to a random speed change.
TEST_F(PathTest, PointEventsFromSceneDataChangeTheSpeed) {
    // A fixed seed gives the same random speed on every run.
    Random::Global().Seed(7);
    auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
        {"name": "Car", "id": "car", "components": [
            {"type": "PathFollower", "speed": 10, "minRandomSpeed": 2, "maxRandomSpeed": 4,
             "points": [[0, 0, 0], [5, 0, 0], [40, 0, 0]],
             "pointEvents": [[], [{"target": "#car", "component": "PathFollower", "method": "RandomizeSpeed"}]]}]}]})"),
                            "fixture", *engine);
    Object* car = engine->Attach(std::move(roots.front()));
    auto* p = car->GetComponent<PathFollower>();
    Frames(20);  // 4 units
    EXPECT_EQ(p->speed, 10.0f);
    // At 0.2 units a frame, point 1 at 5 units is reached around frame 25, so 30 frames are enough
    // to run its event.
    Frames(10);  // past point 1
    EXPECT_GE(p->speed, 2.0f);
    EXPECT_LE(p->speed, 4.0f);
}

// A vehicle on a path is a kinematic body: the trigger on its way sees it come and go.
TEST_F(PathTest, VehicleOnAPathIsSeenByTriggers) {
    AddPhysics(*engine);
    struct Counter : Component {
        int enters = 0, exits = 0;
        void OnTriggerEnter(const TriggerNotice&) override { ++enters; }
        void OnTriggerExit(const TriggerNotice&) override { ++exits; }
    };
    Object* detector = engine->CreateObject("Detector");
    detector->GetTransform().SetPosition(Vec3(10, 0, 0));
    auto* box = detector->AddComponent<BoxCollider>();
    box->size = Vec3(2);
    box->isTrigger = true;
    auto* counter = detector->AddComponent<Counter>();
    PathFollower* p = Make({{0, 0, 0}, {20, 0, 0}}, 10);
    p->GetObject().AddComponent<BoxCollider>();
    p->GetObject().AddComponent<Rigidbody>()->isKinematic = true;
    // 150 frames at 0.2 units would cover 30, so the car reaches the end at x = 20, well clear of
    // the trigger box, which spans x = 9 to 11.
    Frames(150);
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
}

// A spline remembers where its last look-up landed; whatever it was asked before, it answers
// exactly as a spline asked for the first time does.
TEST(SplineTest, AnswersDoNotDependOnEarlierQuestions) {
    const std::vector<Vec3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2, 10}, {-5, 0, 3}};
    for (bool closed : {false, true}) {
        Spline walked;
        walked.Build(points, closed);
        const float length = walked.Length();
        // The order matters: small steps forward, jumps back, both ends, values outside the path
        // and NaN, with an ordinary question after the NaN to show that it leaves nothing behind.
        const float asked[] = {0,
                               0.01f,
                               0.02f,
                               length / 2,
                               length / 2 + 0.05f,
                               length / 2 - 0.3f,
                               1,
                               length - 0.01f,
                               length,
                               length + 5,
                               -3,
                               0.5f,
                               length * 0.9f,
                               std::nanf(""),
                               length * 0.25f};
        for (float d : asked) {
            Spline fresh;
            fresh.Build(points, closed);
            // Two new splines are needed, since asking one for a position could already change
            // what it remembers before the direction is asked.
            Spline fresh2;
            fresh2.Build(points, closed);
            const Vec3 got[] = {walked.PositionAt(d), walked.DirectionAt(d)};
            const Vec3 want[] = {fresh.PositionAt(d), fresh2.DirectionAt(d)};
            for (int i = 0; i < 2; ++i)
                for (int axis = 0; axis < 3; ++axis) {
                    const float a = got[i][axis], b = want[i][axis];
                    // The answers must be equal to the bit of precision that == sees, with no
                    // tolerance. NaN never equals itself, so a pair of NaNs is accepted
                    // separately.
                    EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << d << ": " << a << " " << b;
                }
        }
    }
}

}  // namespace
