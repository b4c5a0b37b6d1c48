/*
 * Drives coroutines that wait for a frame, a time or a nested routine. Each co_await stores its
 * wake condition in the promise, and Step compares that with the clock and resumes the innermost
 * routine first. A finished child lets its parent continue within the same step.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <limits>
#include <string>

namespace engine {

// The exception stops here: a parent awaiting this routine continues as if it had finished
// normally.
void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the frame loop goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wakeFrame = Time::frameCount() + 1;
    wakeTime = 0;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    // The next frame is the earliest wake even for 0 seconds, so a loop on a zero wait still
    // yields each time.
    wakeFrame = Time::frameCount() + 1;
    wakeTime = Time::timeAsDouble() + static_cast<double>(w.seconds);
    return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    // Runs the child to its first wait now; if it finishes, await_ready is true and the parent
    // never suspends.
    child.Begin();
    return ChildAwaiter{std::move(child)};
}

void Routine::Begin() {
    if (handle_ && !handle_.done()) handle_.resume();
}

bool Routine::StepHandle(std::coroutine_handle<promise_type> h) {
    if (!h || h.done()) return false;
    auto& p = h.promise();
    if (p.child) {
        if (StepHandle(p.child)) return true;
        // Cleared before resuming, because the parent then destroys the child's frame and may set
        // a new child.
        p.child = {};
        // The nested routine finished within this step: its parent continues in the same frame.
        h.resume();
        return !h.done();
    }
    if (Time::frameCount() < p.wakeFrame || Time::timeAsDouble() < p.wakeTime) return true;
    h.resume();
    return !h.done();
}

double Routine::DueTime() const {
    std::coroutine_handle<promise_type> h = handle_;
    if (!h || h.done()) return std::numeric_limits<double>::infinity();
    // The innermost routine being awaited is the one that waits.
    while (h.promise().child && !h.promise().child.done())
        h = h.promise().child;
    return h.promise().wakeTime;
}

bool Routine::Step() {
    return StepHandle(handle_);
}

} // namespace engine
