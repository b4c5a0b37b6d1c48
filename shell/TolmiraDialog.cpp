/*
 * Gives the pages a scrolling area whose height is measured from what they drew. EndScroll stores
 * the last element's rectangle in the repaint and the next BeginScroll sizes the content from it,
 * so the two must be paired around the content. Dragging and tapping share bTapped: BeginScroll
 * sets it on a new touch, EndScroll clears it when a finger moves more than 3 units in one
 * repaint, and PageButton reads and re-arms it.
 */
#include "shell/TolmiraDialog.h"

#include "engine/core/Time.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "shell/Data.h"
#include "shell/Icons.h"

#include <cmath>

namespace sarnevo {

void TolmiraDialog::Awake() {
    // Until a repaint has measured the page, its content is taken to be one canvas high.
    latestListRect = engine::Rect(0, 0, Global::fWidth - 40, Global::fHeight);
    const Data& d = Global::data();
    datacat = &d.cat;
    dataimg = &d.img;
}

void TolmiraDialog::BeginScroll() {
    // A new touch re-arms the page's buttons: a drag that ended beside any button must not swallow
    // the next tap.
    for (const engine::Touch& t : engine::Input::touches())
        if (t.phase == engine::TouchPhase::Began) bTapped = true;
    // On iOS the visible part ends 5 units above bottomSpace: a height of 800 with a bottomSpace
    // of 60 shows 735.
    const float V =
        Global::bIsiOS ? Global::fHeight - static_cast<float>(Global::bottomSpace) - 5 : Global::fHeight;
    const engine::Rect visible(0, 0, Global::fWidth, V);
    const float contentH = latestListRect.y + latestListRect.height;
    const engine::Rect content(0, 0, Global::fWidth - static_cast<float>(tbSpace), contentH);
    scrollpos = engine::GUI::BeginScrollView(visible, scrollpos, content);
    engine::GUILayout::BeginArea(engine::Rect(0, 0, Global::fWidth, contentH));
}

void TolmiraDialog::EndScroll() {
    const bool repaint = engine::Event::current().type == engine::EventType::Repaint;
    if (repaint) latestListRect = engine::GUILayoutUtility::GetLastRect();
    engine::GUILayout::EndArea();
    engine::GUI::EndScrollView();
    // A frame can have several passes; scrolling only in the repaint applies each finger's
    // movement once.
    if (!repaint) return;
    // The content follows every moving finger; pixels to canvas units by the GUI transform's scale.
    const float scale = engine::GUI::matrix[1][1] != 0 ? std::fabs(engine::GUI::matrix[1][1]) : 1.0f;
    const float dt = engine::Time::deltaTime();
    for (const engine::Touch& t : engine::Input::touches()) {
        if (t.phase != engine::TouchPhase::Moved) continue;
        // The movement is scaled from the touch's own time span to the frame's: 20 pixels in 0.01
        // s at a frame time of 0.02 s count as 40, and a GUI scale of 2 makes that 20 canvas
        // units. A zero time span leaves the movement unscaled.
        const float perSample = t.deltaTime > 0 ? dt / t.deltaTime : 1.0f;
        const float d = t.deltaPosition.y * perSample / scale;
        if (!std::isfinite(d)) continue;
        scrollpos.y += d;
        if (std::fabs(d) > 3) bTapped = false;
    }
}

void TolmiraDialog::ShowBanner() {
    if (!Global::bShowKalteroAd) return;
    const float w = std::min(Global::fWidth, 800.0f);
    // Keeps the shape of 800 to 120, so a canvas 400 wide gets a strip 60 high.
    const float h = w * 120 / 800;
    if (!adStyle) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageOnly;
        st.stretchWidth = st.stretchHeight = true;
        // Only the picture: no button face around it.
        for (auto* state : {&st.normal, &st.hover, &st.active, &st.focused, &st.onNormal, &st.onHover,
                            &st.onActive, &st.onFocused})
            state->background = nullptr;
        st.padding = engine::RectOffset{};
        adStyle = std::move(st);
    }
    const engine::Rect r((Global::fWidth - w) / 2, 0, w, h);
    if (PageButton(engine::GUI::Button(r, engine::GUIContentRef(BannerIcon()).Named("banner"), *adStyle)))
        engine::Application::OpenURL(Global::productUrl);
    // The button is placed by rectangle and takes no room in the layout; this space moves what
    // follows below it.
    engine::GUILayout::Space(h);
}

void TolmiraDialog::ShowHeader(std::string_view title) {
    if (Global::headerContentStyle)
        engine::GUILayout::Button(title, *Global::headerContentStyle);
    else
        engine::GUILayout::Button(title);
}

void TolmiraDialog::ShowWaitMsg() {
    engine::GUIStyle st = engine::GUI::CurrentSkin().box;
    st.wordWrap = true;
    st.fontSize = static_cast<int>(st.ResolvedFontSize() * 3);
    st.alignment = engine::TextAnchor::MiddleCenter;
    engine::GUI::Label(engine::Rect(0, 0, Global::fWidth, Global::fHeight), Global::GetLStr("pleaseWait"),
                       st);
}

void TolmiraDialog::FadeMessage() {
    // Once per frame, so that the fade takes 15 seconds however many passes a frame has.
    if (engine::Event::current().type != engine::EventType::Repaint) return;
    if (msgAlpha > 0) msgAlpha = std::max(0.0f, msgAlpha - engine::Time::deltaTime() / 15);
}

bool TolmiraDialog::PageButton(bool pressed) {
    if (!pressed) return false;
    const bool act = bTapped;
    // Re-armed even when the press is swallowed, so a drag costs one press at most.
    bTapped = true;
    return act;
}

} // namespace sarnevo
