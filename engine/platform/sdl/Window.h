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
bool Run(const Options& options, std::string* error = nullptr);

} // namespace engine::Window
