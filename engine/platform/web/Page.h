// The app in a browser page: a WebGL 2 context on the page's canvas, the page's pointer, touch, wheel
// and key events turned into the engine's input (the mouse as MouseTouch does for a window), the
// canvas following the window and the device pixel ratio, and the on-screen keyboard through a hidden
// text field. Frames are the browser's animation frames: Start returns at once and each frame runs
// from the browser's main loop, with the loop's state on the heap.
#pragma once

#include <functional>
#include <string>

namespace engine::Page {

struct Options {
    std::string canvas = "#canvas";
    std::function<void(int frame)> beforeFrame; // the app's own per-frame work, if any
    std::function<void(int frame)> afterFrame;
};

// Creates the context, installs the event handlers and starts the frames. False, with a reason, when
// the page has no WebGL 2.
bool Start(Options options, std::string* error = nullptr);
// Frames run so far.
int frame();

} // namespace engine::Page
