// Drawing only when something changes. After each frame the loop asks how long it may wait before the
// next one: no time while input arrives, a finger rests on the screen, a routine waits for the next
// frame, a component waits for its Start, or the last frame looked different from the one before (an
// animation, a fade, a camera glide); until a routine's wake time when one waits for seconds; otherwise
// until the next input or RequestFrame. Frames that would only repeat the last picture are skipped.
//
//   FramePacer::BeginFrame(); Engine::Frame(dt); FramePacer::EndFrame(hadInput);
//   if (FramePacer::SecondsUntilDue() > 0) wait for an event, at most that long;
//
// A worker that finishes something the screen shows (a decoded picture) calls RequestFrame.
#pragma once

namespace engine::FramePacer {

// Any thread: a frame is wanted as soon as possible. Wakes a loop that waits (see SetWakeHandler).
void RequestFrame();
// What wakes the waiting loop when RequestFrame is called (the window posts itself an event); nullptr
// for none. The handler may run on any thread.
void SetWakeHandler(void (*wake)());

// The loop's side: around each frame it runs.
void BeginFrame();
void EndFrame(bool hadInput);
// Seconds until the next frame is needed: 0 for at once, infinity for only on input or a request.
double SecondsUntilDue();

// Forgets the last frame and any request (a new loop, tests).
void Reset();

} // namespace engine::FramePacer
