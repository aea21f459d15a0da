// The main-thread hand-over queue, and the input an overlay takes before the game sees it.

#include "system/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "loop/Engine.h"
#include "loop/Input.h"

using namespace sky;

namespace {

TEST(MainThreadQueue, RunsWhatOtherThreadsPostInOrderAtTheNextFrame) {
    DiscardMainThreadTasks();
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    AddMainThreadQueue(engine);
    AddMainThreadQueue(engine);  // once per engine
    std::vector<int> ran;        // touched on the main thread only
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                PostToMainThread([&, t, i] {
                    offMain += std::this_thread::get_id() != main;
                    ran.push_back(t * 1000 + i);
                });
        });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs on the posting threads";
    EXPECT_EQ(PendingMainThreadTasks(), 400u);
    engine.RunFrame(0.02);
    ASSERT_EQ(ran.size(), 400u);
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < 4; ++t) {  // each thread's tasks keep their order
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
    // What a task posts waits for the next frame.
    int later = 0;
    PostToMainThread([&] { PostToMainThread([&] { ++later; }); });
    engine.RunFrame(0.02);
    EXPECT_EQ(later, 0);
    engine.RunFrame(0.02);
    EXPECT_EQ(later, 1);
}

TEST(OverlayInput, WithheldAndTakenInputNeverReachesTheGame) {
    Input input;
    input.QueueKey(Key::W, true);
    input.QueuePointer({1, PointerPhase::Down, {10, 10}});
    input.BeginFrame();
    ASSERT_TRUE(input.KeyHeld(Key::W));

    // A frame the overlay withholds: presses, downs and moves are gone; releases stay.
    input.QueueKey(Key::Escape, true);
    input.QueuePointer({1, PointerPhase::Move, {20, 10}});
    input.QueuePointer({2, PointerPhase::Down, {30, 30}});
    input.BeginFrame();
    input.Withhold();
    EXPECT_FALSE(input.KeyPressed(Key::Escape));
    EXPECT_FALSE(input.KeyHeld(Key::W));
    EXPECT_FALSE(input.PointerDown(1));
    EXPECT_TRUE(input.PointerEvents().empty());
    EXPECT_EQ(input.Axis("Mouse X"), 0);
    input.QueuePointer({1, PointerPhase::Up, {20, 10}});
    input.BeginFrame();
    input.Withhold();
    ASSERT_EQ(input.PointerEvents().size(), 1u) << "a release still arrives, so nothing stays held";
    EXPECT_EQ(input.PointerEvents()[0].phase, PointerPhase::Up);

    // A taken pointer: its events go to the overlay until its release, also after that frame.
    input.BeginFrame();
    EXPECT_TRUE(input.KeyHeld(Key::W)) << "withholding lasts one frame";
    EXPECT_TRUE(input.PointerDown(2));
    input.QueuePointer({3, PointerPhase::Down, {40, 40}});
    input.BeginFrame();
    input.TakePointer(3);
    EXPECT_TRUE(input.PointerEvents().empty());
    ASSERT_EQ(input.TakenPointerEvents().size(), 1u);
    EXPECT_FALSE(input.PointerDown(3));
    input.QueuePointer({3, PointerPhase::Move, {50, 40}});
    input.QueuePointer({3, PointerPhase::Up, {50, 40}});
    input.QueuePointer({2, PointerPhase::Up, {30, 30}});
    input.BeginFrame();
    ASSERT_EQ(input.PointerEvents().size(), 1u);
    EXPECT_EQ(input.PointerEvents()[0].pointerId, 2);
    EXPECT_EQ(input.TakenPointerEvents().size(), 2u);
    EXPECT_EQ(input.Axis("Mouse X"), 0) << "a taken pointer's moves are not the game's";
    input.QueuePointer({3, PointerPhase::Down, {60, 60}});
    input.BeginFrame();
    EXPECT_EQ(input.PointerEvents().size(), 1u) << "once released, the pointer is the game's again";
}

}  // namespace
