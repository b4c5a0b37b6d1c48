/*
 * Keeps one process-wide set of display values that backends and tests write through setters and
 * other code reads back. Most getters return the stored value. The safe area and the device
 * orientation are worked out on each call, falling back to the whole screen and to the screen's
 * own orientation, so both follow later changes.
 */
#include "engine/platform/Screen.h"

namespace engine::Screen {
namespace {
struct State {
    int w = 1248, h = 780;
    float dpi = 160;
    ScreenOrientation o = ScreenOrientation::LandscapeLeft;
    Rect safe{};
    bool keyboard = false;
    DeviceOrientation device = DeviceOrientation::Unknown;
    bool deviceSet = false;
    SleepTimeout sleep = SleepTimeout::SystemSetting;
};
State& st() {
    static State s;
    return s;
}
} // namespace

int width() {
    return st().w;
}
int height() {
    return st().h;
}
float dpi() {
    return st().dpi;
}
ScreenOrientation orientation() {
    return st().o;
}
// After SetMetrics(780, 1248, 160) an empty stored rectangle reads as 0, 0, 780, 1248, with no new
// call to SetSafeArea.
Rect safeArea() {
    const Rect& r = st().safe;
    return r.width > 0 && r.height > 0 ? r
                                       : Rect(0, 0, static_cast<float>(st().w), static_cast<float>(st().h));
}
void SetMetrics(int w, int h, float dpi) {
    // Sizes below 1 become 1 and a density that is not positive (or is NaN) becomes 160, so
    // readers can divide by them.
    st().w = w > 0 ? w : 1;
    st().h = h > 0 ? h : 1;
    st().dpi = dpi > 0 ? dpi : 160;
    // Orientation follows the shape unless the backend says otherwise.
    if (st().w >= st().h) {
        // A square counts as landscape. LandscapeRight survives a wide resize, because only a
        // portrait value contradicts the shape.
        if (st().o == ScreenOrientation::Portrait || st().o == ScreenOrientation::PortraitUpsideDown)
            st().o = ScreenOrientation::LandscapeLeft;
    } else if (st().o == ScreenOrientation::LandscapeLeft || st().o == ScreenOrientation::LandscapeRight) {
        st().o = ScreenOrientation::Portrait;
    }
}
void SetOrientation(ScreenOrientation o) {
    st().o = o;
}
DeviceOrientation deviceOrientation() {
    // The flag is separate from the value because Unknown can be set on purpose and must then win
    // over the fallback.
    if (st().deviceSet) return st().device;
    switch (st().o) {
    case ScreenOrientation::Portrait:
        return DeviceOrientation::Portrait;
    case ScreenOrientation::PortraitUpsideDown:
        return DeviceOrientation::PortraitUpsideDown;
    case ScreenOrientation::LandscapeLeft:
        return DeviceOrientation::LandscapeLeft;
    case ScreenOrientation::LandscapeRight:
        return DeviceOrientation::LandscapeRight;
    }
    return DeviceOrientation::Unknown;
}
void SetDeviceOrientation(DeviceOrientation o) {
    st().device = o;
    st().deviceSet = true;
}
void ClearDeviceOrientation() {
    st().deviceSet = false;
}
void SetSafeArea(Rect r) {
    st().safe = r;
}
void SetKeyboardRequested(bool shown) {
    st().keyboard = shown;
}
bool keyboardRequested() {
    return st().keyboard;
}
SleepTimeout sleepTimeout() {
    return st().sleep;
}
void SetSleepTimeout(SleepTimeout t) {
    st().sleep = t;
}

} // namespace engine::Screen
