/*
 * Draws the information page in the frame of TolmiraDialog and, while active is set, the privacy
 * window as well. Awake reads the texts once; Show runs in the GUI passes, remembers the main
 * screen in gui and lays out the logo, the about text and the button that sets active.
 * ShowDatenschutz fills the window as its callback and clears active on OK. It reads gui, so Show
 * has to set that first.
 */
#include "shell/Info.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Screen.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"

namespace sarnevo {

namespace {
const char* PrivacyTitle() {
    return Global::InLanguage("Datenschutzerklärung", "Privacy statement");
}

// A missing resource is logged and yields an empty string, so the page still appears, with that
// text blank.
std::string ReadText(const std::string& path) {
    auto t = engine::Resources::Load<engine::TextAsset>(path);
    if (!t) {
        engine::Log::Error("information page: no text \"" + std::string(path) + "\"");
        return {};
    }
    return t->text();
}
} // namespace

// The base class sets the first content rectangle and the catalogue pointers. The language of the
// texts is picked here once, so they stay as loaded if it changes later, while PrivacyTitle asks
// again on each call.
void Info::Awake() {
    TolmiraDialog::Awake();
    oldwidth = engine::Screen::width();
    oldheight = engine::Screen::height();
    // The statement and the contact block are German; English users read the English versions.
    const std::string en = Global::IsGerman() ? "" : "_en";
    dsvText = ReadText("texts/privacy_1" + en);
    dsvText2 = ReadText("texts/privacy_2" + en);
    contactBlock = ReadText("texts/contact" + en);
    while (!contactBlock.empty() && (contactBlock.back() == '\n' || contactBlock.back() == '\r'))
        contactBlock.pop_back();
}

// Sizes below 1 are raised to 1, so a zero size still gives a texture. The pixels are set one by
// one: 1920 x 1080 means 2,073,600 calls, too many to repeat in every GUI pass.
std::shared_ptr<engine::Texture2D> Info::MakeTex(int width, int height, const engine::Color& col) {
    auto tex = std::make_shared<engine::Texture2D>(std::max(width, 1), std::max(height, 1), false);
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x)
            tex->SetPixel(x, y, col);
    tex->Apply();
    engine::Log::Info("MakeTex");
    return tex;
}

void Info::Show(Gui* g) {
    gui = g;
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("navInfo"));
    Global::ShowToolbar(Global::Top);

    // A copy of the skin's label, so that centring and wrapping do not spread to other labels.
    engine::GUIStyle label = engine::GUI::CurrentSkin().label;
    label.alignment = engine::TextAnchor::UpperCenter;
    label.richText = true;
    label.wordWrap = true;
    // The edition's mark above the name.
    const auto& logo = Icon(Global::bGermanVersion ? "Logo/sarnevo3D" : "Logo/tolmira");
    if (logo) engine::GUILayout::Label(engine::GUIContentRef(logo).Named("logo"), label);
    // Made once: name, version and contact block do not change during a run.
    if (aboutText_.empty())
        aboutText_ = "\n<b>" + Global::sAppName + "</b>\nVersion " + Global::version + "\n\n" + contactBlock;
    engine::GUILayout::Label(aboutText_, label);

    engine::GUILayout::Space(20);
    engine::GUILayout::BeginHorizontal();
    engine::GUILayout::Space(100);
    if (PageButton(engine::GUILayout::Button(PrivacyTitle()))) active = true;
    engine::GUILayout::Space(100);
    engine::GUILayout::EndHorizontal();

    if (g && g->skin) {
        // The width is 2.5 percent of the screen's, 48 on a screen 1920 wide, and goes into the
        // skin itself, not into a copy.
        const float w = 0.025f * static_cast<float>(engine::Screen::width());
        g->skin->verticalScrollbar.fixedWidth = w;
        g->skin->verticalScrollbarThumb.fixedWidth = w;
    }
    if (active) {
        const engine::Rect r(0, 0, static_cast<float>(static_cast<int>(Global::fWidth)),
                             static_cast<float>(static_cast<int>(Global::fHeight)));
        if (g)
            engine::GUILayout::Window(
                0, r, [this](int id) { ShowDatenschutz(id); }, PrivacyTitle(), g->datenschutzStyle);
        else
            engine::GUILayout::Window(
                0, r, [this](int id) { ShowDatenschutz(id); }, PrivacyTitle());
    }
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

void Info::ShowDatenschutz(int) {
    // Built only while the style has no background and kept in the main screen's style, so later
    // passes skip the pixel loop.
    if (gui && !gui->datenschutzStyle.normal.background)
        gui->datenschutzStyle.normal.background =
            MakeTex(engine::Screen::width(), engine::Screen::height(), engine::Color::black());
    engine::GUIStyle text = engine::GUI::CurrentSkin().label;
    text.richText = true;
    text.wordWrap = true;
    scrollPosition = engine::GUILayout::BeginScrollView(scrollPosition);
    engine::GUILayout::Label(dsvText, text);
    engine::GUILayout::Label(dsvText2, text);
    engine::GUILayout::EndScrollView();
    engine::GUILayout::Space(20);
    engine::GUILayout::BeginHorizontal();
    engine::GUILayout::Space(50);
    if (engine::GUILayout::Button("OK")) active = false;
    engine::GUILayout::Space(50);
    engine::GUILayout::EndHorizontal();
    // A diagnostic of the screen size the page was made for; once per opening, not once per pass.
    if (!loggedResolution_) {
        engine::Log::Info("******ADJUST RES***" + std::to_string(oldwidth));
        loggedResolution_ = true;
    }
    // Closing re-arms the log line for the next opening.
    if (!active) loggedResolution_ = false;
}

} // namespace sarnevo
