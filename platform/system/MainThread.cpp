#include "system/MainThread.h"

#include <deque>
#include <memory>
#include <mutex>

#include "loop/Engine.h"

namespace sky {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Drains before anything else of the frame runs, so handed-over notices are seen by this
// frame's first-frame, every-frame and delayed calls.
class MainThreadQueueSystem : public EngineSystem {
public:
    void PollEvents() override { RunMainThreadTasks(); }
};

}  // namespace

void PostToMainThread(std::function<void()> f) {
    if (!f) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(f));
}

size_t RunMainThreadTasks() {
    Queue& q = TheQueue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.tasks);
    }
    // Run outside the lock: a task may post more (those wait for the next frame).
    for (auto& task : batch) task();
    return batch.size();
}

void DiscardMainThreadTasks() {
    Queue& q = TheQueue();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.tasks);
    }
}

size_t PendingMainThreadTasks() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.tasks.size();
}

void AddMainThreadQueue(Engine& engine) {
    if (engine.FindSystem<MainThreadQueueSystem>()) return;
    engine.AddSystem(std::make_unique<MainThreadQueueSystem>());
}

}  // namespace sky
