/*
 * Draws the help page from top to bottom on each call: banner, header, toolbar, logo and text, and
 * in the German edition a link button that opens the product page. The content lies between
 * BeginScroll and EndScroll, which must stay paired, while the bottom toolbar is drawn after the
 * scroll area. The link's style is kept between calls.
 */
#include "shell/AppHelp.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Application.h"
#include "shell/Global.h"
#include "shell/Icons.h"

namespace sarnevo {

void AppHelp::Show(Gui* g) {
    // A call without an argument keeps the gui set earlier.
    if (g) gui = g;
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("navHelp"));
    Global::ShowToolbar(Global::Top);

    // The edition's mark above the text.
    if (const auto& logo = Icon(Global::bGermanVersion ? "Logo/sarnevo3D" : "Logo/tolmira")) {
        // Works on a copy, so centring the logo leaves the skin's own label style as it is.
        engine::GUIStyle mark = engine::GUI::CurrentSkin().label;
        mark.alignment = engine::TextAnchor::UpperCenter;
        engine::GUILayout::Label(engine::GUIContentRef(logo).Named("logo"), mark);
    }
    engine::GUIStyle text = engine::GUI::CurrentSkin().label;
    text.wordWrap = true;
    // Wrapped before the scrollbar at the right edge of the page.
    text.padding = engine::RectOffset(12, tbSpace, 8, 0);
    if (Global::bGermanVersion) {
        engine::GUILayout::Label(Global::GetLStr("helpText") + "\n\n", text);
        // Built at the first drawing and then reused, so the background texture is not made again
        // on each call. The header's font size is therefore taken once, at that moment.
        if (!linkStyle) {
            engine::GUIStyle st = engine::GUI::CurrentSkin().box;
            st.normal.textColor = engine::Color::white();
            st.normal.background = Global::MakeTexture(Global::bgColorGallery);
            if (Global::headerContentStyle) st.fontSize = Global::headerContentStyle->fontSize;
            st.fontStyle = engine::FontStyle::Bold;
            st.alignment = engine::TextAnchor::MiddleLeft;
            st.padding.left = 12;
            st.stretchWidth = false;
            linkStyle = std::move(st);
        }
        if (PageButton(engine::GUILayout::Button(Global::productUrlText, *linkStyle)))
            engine::Application::OpenURL(Global::productUrl);
    } else {
        engine::GUILayout::Label(Global::GetLStr("helpText_tol"), text);
    }
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

} // namespace sarnevo
