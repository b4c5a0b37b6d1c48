#include "engine/platform/FramePacer.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::FramePacer {

namespace {
// Frames still run after one that took input: an immediate-mode screen may act on a press in the
// frame after it (a page changes, then draws), before its picture changes at all.
constexpr int kFramesAfterInput = 2;

struct State {
    std::atomic<bool> requested{false};
    std::atomic<void (*)()> wake{nullptr};
    uint64_t lastDigest = 0;
    bool haveDigest = false;
    // When the last frame ended: frame time stands still between frames, the wall clock does not (the
    // loop adds the waited time to the frame time when it next draws).
    std::chrono::steady_clock::time_point lastEnd = std::chrono::steady_clock::now();
    int owed = 0; // frames to run whatever the digest says
};
State& st() {
    static State s;
    return s;
}
} // namespace

void RequestFrame() {
    State& s = st();
    s.requested.store(true, std::memory_order_release);
    if (auto* wake = s.wake.load(std::memory_order_acquire)) wake();
}

void SetWakeHandler(void (*wake)()) {
    st().wake.store(wake, std::memory_order_release);
}

void BeginFrame() {
    // A request that arrives while this frame runs asks for the next one.
    st().requested.store(false, std::memory_order_release);
}

void EndFrame(bool hadInput) {
    State& s = st();
    const uint64_t digest = Renderer::lastFrameDigest();
    const bool changed = !s.haveDigest || digest != s.lastDigest;
    s.lastDigest = digest;
    s.haveDigest = true;
    s.lastEnd = std::chrono::steady_clock::now();
    s.owed = std::max(s.owed - 1, 0);
    if (changed) s.owed = std::max(s.owed, 1);
    if (hadInput) s.owed = std::max(s.owed, kFramesAfterInput);
}

double SecondsUntilDue() {
    State& s = st();
    if (s.requested.load(std::memory_order_acquire) || s.owed > 0 || !s.haveDigest) return 0;
    // A finger held still moves nothing, but what it holds (a repeat button) acts every frame.
    if (Input::touchCount() > 0) return 0;
    const Scene* scene = Scene::active();
    if (!scene) return std::numeric_limits<double>::infinity();
    const double due = scene->NextDueTime();
    if (std::isinf(due)) return due;
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.lastEnd).count();
    const double wait = due - Time::timeAsDouble() - waited;
    return wait > 0 ? wait : 0;
}

void Reset() {
    State& s = st();
    s.requested.store(false);
    s.haveDigest = false;
    s.lastDigest = 0;
    s.owed = 0;
}

} // namespace engine::FramePacer
