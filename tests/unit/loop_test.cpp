#include <gtest/gtest.h>

#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

using namespace sky;

namespace {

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
    Routine Blink() {
        Say("blink0");
        co_await Wait(0.5f);
        Say("blink1");
        co_await Wait(0.5f);
        Say("blink2");
    }
};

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
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    }
    void TearDown() override {
        engine.reset();
        gRecord = nullptr;
    }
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
    std::vector<std::string> expected{"a:create", "a:enable", "a:first", "a:step", "a:frame",
                                      "a:step", "a:frame", "a:disable", "a:remove"};
    EXPECT_EQ(record, expected);
}

TEST_F(LoopTest, DisabledStartGetsFirstFrameAfterEnable) {
    Recorder* r = Make("b", false);
    Frames(2);
    EXPECT_EQ(record, (std::vector<std::string>{"b:create"}));
    r->SetEnabled(true);
    Frames(1, 0.001);
    EXPECT_EQ(record, (std::vector<std::string>{"b:create", "b:enable", "b:first", "b:frame"}));
}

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
    r->StartRoutine(r->Blink());
    engine->SetTimeScale(0);
    record.clear();
    Frames(120);
    record.erase(record.begin());  // the first-frame call
    for (auto& e : record) EXPECT_EQ(e, "d:frame");
    EXPECT_EQ(record.size(), 120u);
    engine->SetTimeScale(1);
    record.clear();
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

}  // namespace

namespace {

// A routine whose own step deactivates its object: the loop stops it without freeing the
// frame it is running in.
class SelfStopper : public Component {
public:
    int steps = 0;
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

TEST(LoopRoutines, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
    SetLogToStderr(false);
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    Object* o = engine.CreateObject("stopper");
    auto* s = o->AddComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    for (int i = 0; i < 30; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(s->steps, 3);
    o->SetActive(true);
    for (int i = 0; i < 30; ++i) engine.RunFrame(0.02);
    EXPECT_EQ(s->steps, 3) << "a stopped routine never goes on";
}

}  // namespace
