// Screen metrics, set by the window or headless backend (tests set them directly).
#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
// How the device is held; FaceUp, FaceDown and Unknown say nothing about portrait or landscape.
enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

// Whether the display may dim and sleep while the app runs.
enum class SleepTimeout { SystemSetting, NeverSleep };

namespace Screen {
// The largest width or height a window, a headless frame or a picture may have: more than any screen
// or print page needs (a frame of 8192 x 8192 is 256 MiB of pixels; twice that was minutes of work).
inline constexpr int kMaxSide = 8192;

int width();
int height();
float dpi();
ScreenOrientation orientation();
// The part of the screen not covered by notches and system bars, in pixels, origin bottom left.
Rect safeArea();
void SetMetrics(int width, int height, float dpi);
void SetOrientation(ScreenOrientation o);
// The device's physical orientation. Without a sensor (desktops, headless) it is the screen's own,
// unless a backend or test sets one.
DeviceOrientation deviceOrientation();
void SetDeviceOrientation(DeviceOrientation o);
void ClearDeviceOrientation();         // back to following the screen
void SetSafeArea(Rect r);              // an empty rect means the whole screen
void SetKeyboardRequested(bool shown); // the on-screen keyboard, asked for by text fields
bool keyboardRequested();
SleepTimeout sleepTimeout();
void SetSleepTimeout(SleepTimeout t); // the window backend applies it
} // namespace Screen

} // namespace engine
