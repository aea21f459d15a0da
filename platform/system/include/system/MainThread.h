#pragma once
// The main-thread hand-over queue. Work that finishes on another thread (an advertising SDK's
// notice, a download) must not touch scene objects there: it posts a function here, and the
// main loop runs everything posted once per frame, at the start of the frame, in the order
// posted. Posting never blocks on the main loop and is safe from any thread.

#include <cstddef>
#include <functional>

namespace sky {

class Engine;

/// Queues f for the main loop's next frame. Safe from any thread, also from the main thread
/// (f then runs in the next frame, never inside the call).
void PostToMainThread(std::function<void()> f);

/// Runs everything posted before this call (what those functions post waits for the next
/// call). Returns how many ran. The loop calls it; tests may call it directly.
size_t RunMainThreadTasks();

/// Drops everything queued without running it (tests, between engines).
void DiscardMainThreadTasks();

/// Functions waiting to run.
size_t PendingMainThreadTasks();

/// Adds the loop system that drains the queue at the start of every frame (once per engine).
void AddMainThreadQueue(Engine& engine);

}  // namespace sky
