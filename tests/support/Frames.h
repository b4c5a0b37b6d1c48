// Drives the frame loop in tests: fixed steps, no waiting on the clock.
#pragma once

#include "engine/core/Engine.h"

namespace sarnevo::test {

inline void RunFrames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i)
        engine::Engine::Frame(dt);
}

// Runs frames until pred() holds or maxFrames have passed; returns whether it held.
template <class Pred> bool RunUntil(Pred pred, int maxFrames = 600, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        engine::Engine::Frame(dt);
    }
    return pred();
}

} // namespace sarnevo::test
