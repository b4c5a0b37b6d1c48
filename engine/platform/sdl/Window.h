// The desktop and device window: SDL2 with a GLES 3.0 context, resizable and high-density aware.
// Touches come from the touch screen, or from the mouse (MouseTouch); Escape and the system back key
// are the back key. Resizes and rotations update Screen.
#pragma once

#include "engine/platform/headless/InputScript.h"

#include <functional>
#include <string>

namespace engine::Window {

struct Options {
    std::string title = "Sarnevo 3D";
    int width = 1248, height = 780; // window size in screen points
    int frames = 0;                 // 0: until the user closes the window
    std::string screenshot;         // written from the last frame (with frames > 0)
    const InputScript* script = nullptr;
    std::function<void(int frame)> beforeFrame;
};

// Opens the window, runs frames until quit, closes. False, with a reason, when no window or GLES 3
// context can be had (no display, for instance).
//
// A window the user runs (no frame count, no script) draws only when something changes (FramePacer):
// between such frames it waits for input, a routine's time or a request, and costs next to nothing.
// A counted or scripted run draws every frame, back to back.
bool Run(const Options& options, std::string* error = nullptr);

// Run's parts, for a host that owns the loop (a browser calls Step once per display frame):
//   Open(o, &err); while (Step()) WaitForWork(); Close();
// error must outlive the window (a screenshot that cannot be written is reported there).
bool Open(const Options& options, std::string* error = nullptr);
// One pass: takes the events that arrived and, when anything needs a frame, runs and presents it.
// False once the loop should end (quit, the frames asked for are done, or an error).
bool Step();
// Blocks until Step has something to do: an event, a routine's time, FramePacer::RequestFrame.
void WaitForWork();
// Closes the window; false when the run failed (renderer, screenshot).
bool Close();
// Whether the loop is waiting in WaitForWork now (any thread may ask; tests, diagnostics).
bool Waiting();

} // namespace engine::Window
