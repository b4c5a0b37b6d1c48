// The banner window: the large product banner, which opens the product page, and a button into the
// app. Either button switches the banner off (strip and window) until a main screen starts again.
#pragma once

#include "engine/core/Math.h"
#include "engine/gui/GUIStyle.h"
#include "shell/TolmiraDialog.h"

#include <optional>

namespace sarnevo {

class KalteroAd : public TolmiraDialog {
public:
    static constexpr int defaultWindowHeight = 372;
    static constexpr int defaultAdHeight = 312;
    static constexpr int defaultAdWidth = 800;

    // Offered once per run, over the first 2D page shown while the banner is on.
    inline static bool bOffered = false;
    bool bOpen = false;

    engine::Rect windowRect;
    int windowWidth = 812;
    int windowHeight = defaultWindowHeight;
    int margin = 6;
    float adWidth = defaultAdWidth, adHeight = defaultAdHeight;
    int buttonHeight = 40;
    std::optional<engine::GUIStyle> styleButton;

    // Draws the window for one pass.
    void Show();
    void WindowFunction(int windowID);
};

} // namespace sarnevo
