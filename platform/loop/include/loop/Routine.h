#pragma once
// Waiting routines as C++20 coroutines:
//
//   sky::Routine Blink() {
//       while (true) { lamp->SetActive(true); co_await sky::Wait(0.5f); lamp->SetActive(false); co_await
//       sky::Wait(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait; waits count scaled game time; a routine
// resumes at most once per frame; it ends with its owner component or when the owner's
// object becomes inactive.

#include <coroutine>
#include <exception>
#include <utility>

namespace sky {

class Routine {
public:
    struct promise_type {
        double resumeAt = 0;  ///< game time at which the routine wants to go on
        bool nextFrame = false;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool Done() const { return !handle_ || handle_.done(); }
    /// Hands the coroutine over to its new owner (the loop).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

/// Game time now; defined by the loop.
double RoutineClockNow();

/// co_await Wait(seconds): go on after that much scaled game time (0: the next frame).
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeAt = RoutineClockNow() + double(seconds);
        h.promise().nextFrame = true;
    }
    void await_resume() const noexcept {}
};

/// co_await NextFrame(): go on in the next frame.
struct NextFrame : Wait {
    NextFrame() : Wait(0) {}
};

}  // namespace sky
