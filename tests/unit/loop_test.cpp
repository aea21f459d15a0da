#include <gtest/gtest.h>

#include "core/Log.h"
#include "loop/Engine.h"
#include "loop/FramePacing.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

using namespace sky;

namespace {

// Points at the running fixture's record; while it is null, Say drops the entry.
std::vector<std::string>* gRecord = nullptr;

// Records its life-cycle callbacks as "name:callback".
class Recorder : public Component {
public:
    std::string label = "r";
    int ticks = 0;
    void Say(const std::string& what) {
        if (gRecord) gRecord->push_back(label + ":" + what);
    }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnFirstFrame() override { Say("first"); }
    void OnFrame() override { Say("frame"); }
    void OnPhysicsStep() override { Say("step"); }
    void OnDisable() override { Say("disable"); }
    void OnRemove() override { Say("remove"); }
    void Tick() { ++ticks; }
    void Ping() { Say("ping"); }
    // With two waits of 0.5 s of game time, "blink2" is due no earlier than 1 s after the start.
    Routine Blink() {
        Say("blink0");
        co_await Wait(0.5f);
        Say("blink1");
        co_await Wait(0.5f);
        Say("blink2");
    }
};

// Invoke and CallMethod find methods by these names; one that is not listed, such as "Nope" below,
// is refused with an error.
SKY_REGISTER(Recorder) {
    r.Field("label", &Recorder::label);
    r.Method("Tick", &Recorder::Tick);
    r.Method("Ping", &Recorder::Ping);
    r.Method("Blink", &Recorder::Blink);
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        gRecord = &record;
        // Physics steps are 0.02 s long, and a frame counts for at most 1/3 s.
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    }
    void TearDown() override {
        // The engine goes first, while gRecord still points at a live list, because removing the
        // remaining components may call Say.
        engine.reset();
        gRecord = nullptr;
    }
    // Label and enabled state are set before the component joins the object, so that "create"
    // already carries the right name and a disabled start never sees "enable". That is why it is
    // built here and handed over with its type.
    Recorder* Make(const std::string& label, bool enabled = true) {
        Object* o = engine->CreateObject(label);
        auto owned = std::make_unique<Recorder>();
        owned->label = label;
        owned->SetEnabled(enabled);
        return static_cast<Recorder*>(o->AddComponent(std::move(owned), &TypeOf<Recorder>(), 0));
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine->RunFrame(dt);
    }
    std::vector<std::string> record;
    std::unique_ptr<Engine> engine;
};

TEST_F(LoopTest, LifeCycleOrder) {
    Recorder* r = Make("a");
    Frames(1, 0.02);
    engine->Destroy(&r->GetObject());
    EXPECT_EQ(record.back(), "a:frame") << "removal waits for the end of the frame";
    Frames(1, 0.02);
    // Marked for removal, it gets no step or frame call in the frame it is removed at the end of.
    std::vector<std::string> expected{"a:create", "a:enable",  "a:first", "a:step",
                                      "a:frame",  "a:disable", "a:remove"};
    EXPECT_EQ(record, expected);
}

TEST_F(LoopTest, DisabledStartGetsFirstFrameAfterEnable) {
    Recorder* r = Make("b", false);
    Frames(2);
    EXPECT_EQ(record, (std::vector<std::string>{"b:create"}));
    r->SetEnabled(true);
    // This frame is too short for a physics step: two frames of 1/60 s gave one step and left
    // about 0.0133 s, and 0.001 s more stays under 0.02 s. So no "b:step" is expected.
    Frames(1, 0.001);
    EXPECT_EQ(record, (std::vector<std::string>{"b:create", "b:enable", "b:first", "b:frame"}));
}

// 60 frames of 1/60 s make one second, which holds 100 calls at 0.01 s apart, more than one per
// frame. Only the second such second is counted, which keeps the call due at delay 0 out of the
// sum.
TEST_F(LoopTest, RepeatingCallRate) {
    Recorder* r = Make("c");
    r->InvokeRepeating("Tick", 0, 0.01f);
    Frames(60);
    int afterOne = r->ticks;
    Frames(60);
    EXPECT_EQ(r->ticks - afterOne, 100);
    r->CancelInvoke("Tick");
    Frames(30);
    EXPECT_EQ(r->ticks - afterOne, 100);
}

TEST_F(LoopTest, TimeScaleZeroStopsStepsCallsAndWaits) {
    Recorder* r = Make("d");
    r->Invoke("Ping", 0.1f);
    // The routine runs up to its first wait right here, so "blink0" is recorded before the clear
    // below and does not show up among the frame calls.
    r->StartRoutine(r->Blink());
    engine->SetTimeScale(0);
    record.clear();
    Frames(120);
    record.erase(record.begin());  // the first-frame call
    for (auto& e : record) EXPECT_EQ(e, "d:frame");
    EXPECT_EQ(record.size(), 120u);
    engine->SetTimeScale(1);
    record.clear();
    // 70 frames are about 1.17 s, enough for the 0.1 s call and both 0.5 s waits, with a few
    // frames to spare.
    Frames(70);
    EXPECT_NE(std::find(record.begin(), record.end(), "d:ping"), record.end());
    EXPECT_NE(std::find(record.begin(), record.end(), "d:blink2"), record.end());
}

TEST_F(LoopTest, UnknownMethodIsLoggedNotScheduled) {
    LogCapture log;
    Recorder* r = Make("e");
    r->Invoke("Nope", 0);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "no method \"Nope\""));
    EXPECT_FALSE(r->IsInvoking("Nope"));
}

// A slow frame at a high time scale runs at most the steps of one longest frame at time scale
// 1; the backlog beyond that is dropped (and said at debug level), not carried into the next.
TEST_F(LoopTest, PhysicsStepsPerFrameAreCapped) {
    LogCapture log;
    Make("s");
    // An empty frame gets the create, enable and first-frame calls over with and adds no time to
    // the step count.
    Frames(1, 0);
    auto stepsIn = [&](double dt) {
        record.clear();
        engine->RunFrame(dt);
        return std::count(record.begin(), record.end(), "s:step");
    };
    // 1/3 s holds 16.67 steps of 0.02 s, rounded up to 17. A single such frame runs only the 16
    // whole ones and keeps about 0.0133 s for later.
    EXPECT_EQ(engine->MaxStepsPerFrame(), 17);
    EXPECT_EQ(stepsIn(1.0 / 3), 16);
    EXPECT_EQ(log.Count(LogLevel::Debug), 0u);
    engine->SetTimeScale(3);
    // 1 s of scaled time plus the 0.0133 s kept makes 50 steps due; 17 run and the other whole
    // steps are dropped.
    EXPECT_EQ(stepsIn(1.0 / 3), 17);
    EXPECT_TRUE(log.HasContaining(LogLevel::Debug, "physics fell behind"));
    // The part of a step survives the drop: 0.05 s alone would give 2 steps, but with 0.0133 s
    // added it gives 3.
    EXPECT_EQ(stepsIn(1.0 / 60), 3) << "0.05 s of scaled time and the part of a step left over";
    EXPECT_NEAR(engine->Time(), 1.0 / 3 + 1.0 + 0.05, 1e-9) << "game time itself is not dropped";

    engine.reset();
    // The fourth setting is an explicit cap on steps per frame; it wins over the 16 that would be
    // due.
    engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f, 4});
    Make("s");
    EXPECT_EQ(stepsIn(1.0 / 3), 4);
}

// Calls by name reach a registered component however it was added: from data, with its type
// given, or by AddComponent<T>() in code.
TEST_F(LoopTest, MethodsByNameWorkOnComponentsAddedFromCode) {
    LogCapture log;
    Object* o = engine->CreateObject("coded");
    auto* r = o->AddComponent<Recorder>();
    r->label = "coded";
    ASSERT_NE(r->Type(), nullptr);
    EXPECT_EQ(r->Type()->name, "Recorder");
    EXPECT_EQ(o->GetComponentByTypeName("Recorder"), r);
    // Even with no delay the call waits for a frame, so it is still pending on the next line.
    r->Invoke("Ping", 0);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    EXPECT_TRUE(r->CallMethod("Tick"));
    Frames(1);
    EXPECT_NE(std::find(record.begin(), record.end(), "coded:ping"), record.end());
    EXPECT_EQ(r->ticks, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

namespace {

// A routine whose own step deactivates its object: the loop stops it without freeing the
// frame it is running in.
class SelfStopper : public Component {
public:
    int steps = 0;
    // Counts 1 at the start and 2 after the first wait. The third count still comes after the
    // object is switched off, since a coroutine can only be left where it suspends; the fourth
    // would need the second wait to end.
    Routine Run() {
        ++steps;
        co_await Wait(0.1f);
        ++steps;
        GetObject().SetActive(false);
        ++steps;
        co_await Wait(0.1f);
        ++steps;
    }
};

SKY_REGISTER(SelfStopper) {}

// A system is found once it is added, and each engine finds its own (the answer is remembered
// between look-ups).
TEST(LoopSystems, FindSystemFollowsAddedSystemsAndEngines) {
    struct First : EngineSystem {};
    struct Second : EngineSystem {};
    for (int round = 0; round < 2; ++round) {
        Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        EXPECT_EQ(engine.FindSystem<Second>(), nullptr);
        EngineSystem* first = engine.AddSystem(std::make_unique<First>());
        EXPECT_EQ(engine.FindSystem<First>(), first);
        EXPECT_EQ(engine.FindSystem<Second>(), nullptr);
        EngineSystem* second = engine.AddSystem(std::make_unique<Second>());
        EXPECT_EQ(engine.FindSystem<Second>(), second);
        EXPECT_EQ(engine.FindSystem<First>(), first);
    }
}

TEST(LoopRoutines, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
    SetLogToStderr(false);
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    Object* o = engine.CreateObject("stopper");
    auto* s = o->AddComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    // 30 frames are 0.6 s, well past both waits of 0.1 s, so a fourth count would have had time to
    // come.
    for (int i = 0; i < 30; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(s->steps, 3);
    o->SetActive(true);
    for (int i = 0; i < 30; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(s->steps, 3) << "a stopped routine never goes on";
}

}  // namespace

namespace {

// Marked for removal means no more callbacks but "when disabled" and "at removal", whatever
// marks it and whichever callback of the frame does: a victim with every kind of callback
// pending is marked by a component that runs before it.
enum class MarkWhen { FirstFrame, PhysicsStep, Frame, LateFrame };

class Victim : public Component {
public:
    // Must be set before the first frame, as Say does not check it. Creation and enabling are not
    // recorded, because they can come before the test has set it.
    std::vector<std::string>* heard = nullptr;
    void Say(const char* what) { heard->push_back(what); }
    void OnFirstFrame() override { Say("first"); }
    void OnFrame() override { Say("frame"); }
    void OnLateFrame() override { Say("late"); }
    void OnPhysicsStep() override { Say("step"); }
    void OnDisable() override { Say("disable"); }
    void OnRemove() override { Say("remove"); }
    void OnTriggerEnter(const TriggerNotice&) override { Say("notice"); }
    void OnTriggerStay(const TriggerNotice&) override { Say("notice"); }
    void Ping() { Say("delayed"); }
    void Tick() { Say("repeating"); }
    // Never ends by itself, so a resume is pending in whichever frame the mark falls.
    Routine Loop() {
        while (true) {
            co_await Wait(0.02f);
            Say("routine");
        }
    }
};

SKY_REGISTER(Victim) {
    r.Method("Ping", &Victim::Ping);
    r.Method("Tick", &Victim::Tick);
}

class Marker : public Component {
public:
    MarkWhen when = MarkWhen::Frame;
    uint64_t frame = 1;
    std::function<void()> mark;
    // The mark is emptied before it is called, so it runs once at most, and an empty mark
    // afterwards tells the test that it ran.
    void At(MarkWhen w) {
        if (w == when && mark && Engine::Get().FrameCount() == frame) std::exchange(mark, nullptr)();
    }
    void OnFirstFrame() override { At(MarkWhen::FirstFrame); }
    void OnPhysicsStep() override { At(MarkWhen::PhysicsStep); }
    void OnFrame() override { At(MarkWhen::Frame); }
    void OnLateFrame() override { At(MarkWhen::LateFrame); }
};

using MarkCase = std::tuple<MarkWhen, bool /*whole object*/>;

class MarkedTable : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkedTable, OnlyDisableAndRemovalFollow) {
    const auto [when, wholeObject] = GetParam();
    SetLogToStderr(false);
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    AddPhysics(engine);
    // Nothing here is moved from its starting place, so the victim's trigger box lies inside the
    // wall and each step has a notice to give.
    engine.CreateObject("Wall")->AddComponent<BoxCollider>()->size = Vec3(4);
    // Created before the victim, so that its callback of the same kind comes first and the
    // victim's own is still pending when the mark is made.
    auto* marker = engine.CreateObject("Marker")->AddComponent<Marker>();
    Object* o = engine.CreateObject("Victim");
    o->AddComponent<BoxCollider>()->isTrigger = true;
    o->AddComponent<Rigidbody>()->isKinematic = true;
    std::vector<std::string> heard;
    auto* v = static_cast<Victim*>(o->AddComponent(std::make_unique<Victim>(), &TypeOf<Victim>(), 0));
    v->heard = &heard;
    // Marked in its first frame, or in the third, when everything below falls due again.
    marker->when = when;
    marker->frame = when == MarkWhen::FirstFrame ? 1 : 3;
    // Falls due in the marking frame itself: 0.02 s for frame 1, 0.06 s for frame 3.
    v->Invoke("Ping", 0.02f * float(marker->frame));
    v->InvokeRepeating("Tick", 0, 0.02f);
    v->StartRoutine(v->Loop());
    size_t markedAt = 0;
    marker->mark = [&] {
        // The length at this moment splits the list into what was heard before the mark and what
        // came after it.
        markedAt = heard.size();
        if (wholeObject)
            engine.Destroy(o);
        else
            engine.Destroy(v);
    };
    for (int i = 0; i < 6; ++i) engine.RunFrame(0.02);
    ASSERT_EQ(marker->mark, nullptr) << "the marker ran";
    std::vector<std::string> before(heard.begin(), heard.begin() + long(markedAt));
    std::vector<std::string> after(heard.begin() + long(markedAt), heard.end());
    if (when != MarkWhen::FirstFrame) {
        // Shows that each kind was really running before the mark, so its absence afterwards means
        // something. "delayed" is left out, as it falls due in the marking frame and may come on
        // either side of the mark.
        for (const char* each : {"first", "frame", "late", "step", "notice", "repeating", "routine"})
            EXPECT_NE(std::find(before.begin(), before.end(), each), before.end()) << each << " never ran";
    }
    EXPECT_EQ(after, (std::vector<std::string>{"disable", "remove"})) << ::testing::PrintToString(heard);
}

std::string MarkCaseName(const ::testing::TestParamInfo<MarkCase>& info) {
    // Indexed by the value of MarkWhen, so the names must keep the order of the enum. A case
    // reads, for example, "LateFrame_Object".
    const char* whens[] = {"FirstFrame", "PhysicsStep", "Frame", "LateFrame"};
    return std::string(whens[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) ? "_Object" : "_Component");
}

// Four moments times component or whole object give eight cases.
INSTANTIATE_TEST_SUITE_P(Loop, MarkedTable,
                         ::testing::Combine(::testing::Values(MarkWhen::FirstFrame, MarkWhen::PhysicsStep,
                                                              MarkWhen::Frame, MarkWhen::LateFrame),
                                            ::testing::Bool()),
                         MarkCaseName);

// How long the loop keeps from one frame's start to the next's, for each frame-rate limit and
// state: vsync paces by itself (the cap behind it sits a little above the display's rate), a
// cap holds without it, and a paused, unfocused or hidden window runs a few frames a second.
TEST(FramePacing, IntervalPerLimitAndState) {
    const PacingState running, paused{true, true, true}, unfocused{false, true, false},
        hidden{true, false, false};
    struct Row {
        PacingState state;
        int limit;
        double displayHz;
        bool vsync;
        double interval;
    };
    const Row rows[] = {
        {running, kFrameRateDisplay, 144, false, 1.0 / 144},
        {running, kFrameRateDisplay, 0, false, 1.0 / 60},  // the display's rate unknown
        {running, kFrameRateDisplay, 60, true, 0.95 / 60},
        {running, 30, 60, false, 1.0 / 30},
        {running, 30, 60, true, 0.95 / 30},
        {running, 120, 60, true, 0.95 / 60},  // vsync holds it at the display's rate
        {running, 120, 60, false, 1.0 / 120},
        {running, kFrameRateUnlimited, 60, false, 0},
        {running, kFrameRateUnlimited, 60, true, 0},
        {paused, kFrameRateDisplay, 60, true, 1.0 / kPausedHz},
        {unfocused, kFrameRateUnlimited, 60, false, 1.0 / kUnfocusedHz},
        {hidden, 120, 60, false, 1.0 / kHiddenHz},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(FrameInterval(r.state, r.limit, r.displayHz, r.vsync), r.interval, 1e-9)
            << "limit " << r.limit << " at " << r.displayHz << " Hz, vsync " << r.vsync;
    EXPECT_LT(kHiddenHz, kUnfocusedHz);
    EXPECT_LE(kPausedHz, 15);
}

// A fixed frame time never waits; a real-time loop asks the platform to wait out the rest of
// each frame's interval, waking on input while idle.
TEST(FramePacing, LoopWaitsOnlyWhenPacedByRealTime) {
    std::vector<std::pair<double, bool>> waits;
    LoopPlatform platform;
    bool unfocused = false;
    platform.state = [&] { return PacingState{!unfocused, true, false}; };
    platform.displayHz = [] { return 50.0; };
    platform.vsync = [] { return false; };
    platform.wait = [&](double seconds, bool wake) { waits.emplace_back(seconds, wake); };
    int frames = 0;
    std::vector<double> dts;
    RunLoop(0.25, platform, [&](double dt) {
        dts.push_back(dt);
        return ++frames < 3;
    });
    EXPECT_EQ(dts, std::vector<double>(3, 0.25));
    EXPECT_TRUE(waits.empty());

    frames = 0;
    dts.clear();
    const int previous = FrameRateLimit();
    SetFrameRateLimit(kFrameRateDisplay);
    RunLoop(std::nullopt, platform, [&](double dt) {
        dts.push_back(dt);
        unfocused = frames == 1;
        return ++frames < 3;
    });
    SetFrameRateLimit(previous);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_GT(waits[0].first, 0.015);
    EXPECT_LE(waits[0].first, 0.02);
    EXPECT_FALSE(waits[0].second);
    EXPECT_GT(waits[1].first, 0.19);
    EXPECT_TRUE(waits[1].second) << "an unfocused window wakes on input";
    for (double dt : dts) EXPECT_GE(dt, 0);
}

}  // namespace
