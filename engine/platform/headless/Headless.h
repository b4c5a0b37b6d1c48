// Offscreen frames through EGL (Mesa's surfaceless platform): the same renderer as the window, into an
// offscreen framebuffer of a given size and density. Tests, tools and CI look at the app this way.
// Every frame ends finished (its pixels drawn), as a window's buffer swap waits for them.
//
//   engine::Headless::Open(1248, 780, 160);     // context, framebuffer, Screen metrics, frame hooks
//   sarnevo::test::RunFrames(3);                // Engine::Frame renders into it
//   engine::Image img = engine::Headless::ReadPixels();
//   engine::Headless::SaveScreenshot("out.png");
//   engine::Headless::Close();
#pragma once

#include "engine/platform/headless/InputScript.h"
#include "engine/render/Image.h"

#include <functional>
#include <string>

namespace engine::Headless {

// Creates the context and framebuffer and installs the frame hooks (input, render, GUI draw list).
// Opening again while open only changes size and density. False, with a reason, when EGL or GLES 3
// is not available or the size is not usable.
bool Open(int width, int height, float dpi = 160, std::string* error = nullptr);
void Close();
bool IsOpen();
// New framebuffer size (a rotation or window resize); Screen follows.
bool Resize(int width, int height, std::string* error = nullptr);

// The last frame's pixels (bottom row first).
Image ReadPixels();
// The last frame as an opaque PNG.
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

// The GL renderer string of the context ("llvmpipe (LLVM 15.0.6, 256 bits)").
std::string RendererName();

// A scripted run: N frames of fixed length with the script's input, the last frame (and every K-th
// frame) written as PNG. The series goes next to the screenshot as "<stem>-<frame>.png"
// ("out.png" -> "out-0010.png"); the screenshot's folder is made when missing.
struct RunOptions {
    int frames = 1;
    float frameTime = 1.0f / 60.0f;
    std::string screenshot;  // empty: none
    int screenshotEvery = 0; // 0: only the last frame
    const InputScript* script = nullptr;
    std::function<void(int frame)> beforeFrame; // the app's own per-frame work, if any
    // After each frame; last is true for the run's final frame (also when the app quit).
    std::function<void(int frame, bool last)> afterFrame;
};
// Needs Open first. False, with a reason, when a screenshot cannot be written or a resize fails.
bool Run(const RunOptions& options, std::string* error = nullptr);
// The file name of the series' frame (see RunOptions).
std::string SeriesPath(const std::string& screenshot, int frame);

} // namespace engine::Headless
