// Drives the frame loop until a condition of the link holds: frames while nothing is in flight, and
// while an exchange is, a bounded wait on the exchange itself instead of spinning frames. For the
// support check, tests and benchmarks (the app's own loop never waits).
#pragma once

#include "engine/core/Engine.h"
#include "practice/HttpTransfer.h"

#include <chrono>

namespace sarnevo {

// Whether pred held within maxFrames frames.
template <class Pred>
bool DriveFramesUntil(Pred pred, int maxFrames = 100000,
                      std::chrono::milliseconds waitBound = std::chrono::seconds(10)) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        const uint64_t seen = HttpTransfer::CompletionCount();
        engine::Engine::Frame(1.0f / 60.0f);
        if (!pred() && HttpTransfer::InFlight() > 0) HttpTransfer::WaitForCompletionAfter(seen, waitBound);
    }
    return pred();
}

} // namespace sarnevo
