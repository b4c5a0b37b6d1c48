// Routines: C++20 coroutines that a component starts and the engine resumes once per frame.
//
//   Routine Blink() { show(); co_await NextFrame{}; co_await WaitSeconds{0.5f}; hide(); }
//   StartRoutine(Blink());
//
// A started routine runs at once up to its first co_await, then is resumed by the engine after all
// Update calls of the frame in which its wait is over. `co_await Other()` runs a nested routine to its
// end. A routine belongs to the component that started it and dies with it.
#pragma once

#include "engine/core/Coroutine.h"
#include <exception>
#include <utility>

namespace engine {

struct NextFrame {};
struct WaitSeconds {
    float seconds = 0;
};

class Routine {
public:
    struct promise_type {
        int wakeFrame = 0;                         // resume when Time::frameCount() >= wakeFrame
        double wakeTime = 0;                       // and Time::time() >= wakeTime
        std::coroutine_handle<promise_type> child; // nested routine being awaited

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitSeconds w);
        struct ChildAwaiter;
        ChildAwaiter await_transform(Routine&& child);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    // The frame time (Time::timeAsDouble) from which the routine wants its next step; a wait for the
    // next frame is due at once (0). Infinity when done.
    double DueTime() const;
    // Resumes when due (nested routines first). Returns true while the routine has more to do.
    bool Step();
    // Runs up to the first wait.
    void Begin();

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    static bool StepHandle(std::coroutine_handle<promise_type> h);
    std::coroutine_handle<promise_type> handle_;
    friend struct promise_type::ChildAwaiter;
};

struct Routine::promise_type::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return child.done(); }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        parent.promise().child = child.handle_;
    }
    void await_resume() const noexcept {}
};

} // namespace engine
