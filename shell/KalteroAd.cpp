/*
 * Fits a picture and a button into a window centred on the canvas. Show works out the sizes first,
 * and WindowFunction, its callback, places both controls from adWidth and adHeight. Either button
 * clears Global::bShowKalteroAd, the flag that TolmiraDialog::ShowBanner also reads.
 */
#include "shell/KalteroAd.h"

#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "shell/Global.h"
#include "shell/Icons.h"

#include <algorithm>

namespace sarnevo {

void KalteroAd::Show() {
    const float W = Global::fWidth, H = Global::fHeight;
    adWidth = std::min(static_cast<float>(defaultAdWidth), W - 2.0f * static_cast<float>(margin));
    // On a narrow canvas the picture keeps its proportions and the window loses the same height: a
    // canvas width of 612 gives adWidth 600, adHeight 234 and windowHeight 372 - 78 = 294.
    if (adWidth < defaultAdWidth) {
        adHeight = adWidth * defaultAdHeight / defaultAdWidth;
        windowHeight = defaultWindowHeight - static_cast<int>(defaultAdHeight - adHeight);
    } else {
        windowHeight = defaultWindowHeight;
        adHeight = defaultAdHeight;
    }
    // The window keeps its width of 812, so the left edge is held at 0 when the canvas is
    // narrower.
    const engine::Rect r(std::max((W - static_cast<float>(windowWidth)) * 0.5f, 0.0f),
                         (H - static_cast<float>(windowHeight)) * 0.5f + 10, static_cast<float>(windowWidth),
                         static_cast<float>(windowHeight));
    windowRect = engine::GUI::Window(
        0, r, [this](int id) { WindowFunction(id); },
        engine::GUIContentRef(Global::GetLStr("")).Named("banner"));
}

void KalteroAd::WindowFunction(int) {
    // Copied from the current skin on first use and then kept.
    if (!styleButton) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageOnly;
        st.stretchWidth = st.stretchHeight = true;
        // Only the picture: no button face around it.
        for (auto* state : {&st.normal, &st.hover, &st.active, &st.focused, &st.onNormal, &st.onHover,
                            &st.onActive, &st.onFocused})
            state->background = nullptr;
        styleButton = std::move(st);
    }
    const float m = static_cast<float>(margin);
    if (engine::GUI::Button(engine::Rect(m, 10, adWidth, adHeight),
                            engine::GUIContentRef(BannerIcon()).Named("banner"), *styleButton)) {
        engine::Application::OpenURL(Global::productUrl);
        Global::bShowKalteroAd = false;
    }
    if (engine::GUI::Button(engine::Rect(m, adHeight + m + 10, adWidth, static_cast<float>(buttonHeight)),
                            Global::GetLStr("toApp")))
        Global::bShowKalteroAd = false;
}

} // namespace sarnevo
