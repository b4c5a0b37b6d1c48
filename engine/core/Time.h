// Frame time. The frame loop advances it; headless runs advance it by a fixed step so that they repeat.
#pragma once

namespace engine::Time {
float deltaTime();
float time();
double timeAsDouble();
int frameCount();
// Seconds since the process started, read from the wall clock.
float realtimeSinceStartup();

// Called by the frame loop at the start of each frame.
void BeginFrame(float dt);
// Time that passed without frames, while the loop waited with nothing to draw: timers in seconds count
// it, the next frame's step (deltaTime) does not.
void Skip(double seconds);
// Back to frame 0, time 0 (tests).
void Reset();
} // namespace engine::Time
