// `sarnevo gui-demo`: a gallery of every GUI control in the default skin, rendered headless to PNG.
// It is what we look at after changing the skin or the toolkit: labels with rich text and umlauts,
// buttons with images, toggles, a toolbar, text and password fields (one focused, with a caret),
// a slider, a scroll view with its bar and a window.
#include "app/CommandLine.h"
#include "app/Commands.h"

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/DrawListRaster.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/Headless.h"

#include <cmath>
#include <cstdio>

namespace sarnevo::app {
namespace {

using namespace engine;

// A single texel is enough for a flat fill, because DrawTexture and style backgrounds stretch it
// over their rect.
std::shared_ptr<Texture2D> Solid(Color c) {
    auto t = std::make_shared<Texture2D>(1, 1, false);
    t->SetPixel(0, 0, c);
    t->Apply(false);
    return t;
}

// A white chevron pointing left on a transparent 24 x 24 texture (the back icon).
std::shared_ptr<Texture2D> BackIcon() {
    auto t = std::make_shared<Texture2D>(24, 24, false);
    t->name = "demo back";
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // px and py are taken at pixel centres, and py counts down from 23.5 at row 0 to 0.5
            // at row 23. Only the distance of py from 12 is used below, so the shape is symmetric
            // about the middle.
            const float py = 23.5f - static_cast<float>(y), px = static_cast<float>(x) + 0.5f;
            // d is the horizontal distance to a bent line with its tip at px 8, which moves 0.8 px
            // to the right for each px above or below the middle. At y = 12, py is 11.5 and the
            // line lies at 8.4, so x = 8 (px 8.5) gives d = 0.1.
            const float d = std::fabs(px - 8 - std::fabs(py - 12) * 0.8f);
            // Opacity is full up to d = 1 and fades to nothing at d = 2, which smooths the edges:
            // at y = 12, x = 8 is opaque and x = 10 (d = 2.1) is empty. The second factor cuts the
            // arms off 9 px from the middle.
            const float a = std::clamp(2.0f - d, 0.0f, 1.0f) * (std::fabs(py - 12) < 9 ? 1.0f : 0.0f);
            t->SetPixel(x, y, Color(1, 1, 1, a));
        }
    t->Apply(false);
    return t;
}

// A small picture: a soft gradient with a light disc, the size of a gallery thumbnail.
std::shared_ptr<Texture2D> Thumbnail() {
    auto t = std::make_shared<Texture2D>(96, 72, false);
    t->name = "demo thumb";
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x) {
            // Dividing by 95 and 71, not by 96 and 72, lets the last column and row reach exactly
            // 1, so red runs from 0.15 to 0.40 across the picture.
            const float u = static_cast<float>(x) / 95, v = static_cast<float>(y) / 71;
            Color c(0.15f + 0.25f * u, 0.35f + 0.3f * v, 0.55f + 0.2f * (1 - u), 1);
            const float dx = static_cast<float>(x) - 60, dy = static_cast<float>(y) - 40;
            // 300 is the squared radius, about 17.3 px, so the disc around (60, 40) stays clear of
            // all four edges.
            if (dx * dx + dy * dy < 300) c = Color(0.95f, 0.93f, 0.88f, 1);
            t->SetPixel(x, y, c);
        }
    t->Apply(false);
    return t;
}

// Draws all the sample controls from OnGUI, which describes them anew on each call. Whatever must
// outlast a call, such as toggle states, texts, the scroll position and the counter, is therefore
// a member; styles are local copies.
class ControlGallery : public Component {
public:
    // OnGUI overwrites both on each call according to the screen's orientation, so these initial
    // values never reach the layout.
    float canvasW = 1248, canvasH = 780;
    bool toggleOn = true, toggleOff = false;
    std::string name = "Müller-Lüdenscheidt";
    // Starts empty while name and loginName do not; Run looks for a text field record with empty
    // text when it chooses where to type.
    std::string note;
    std::string password = "geheim";
    float slider = 0.6f;
    Vector2 scroll{0, 40};
    int toolbar = 1;
    // Counts the OnGUI calls in which a repeat button reported true, not the number of presses, so
    // holding for more frames raises it further.
    int held = 0;
    std::shared_ptr<Texture2D> back = BackIcon(), thumb = Thumbnail(), bg = Solid({0.18f, 0.18f, 0.18f}),
                               header = Solid({0.11f, 0.33f, 0.55f});
    GUIContent tabs[3] = {GUIContent("Home"), GUIContent("Index"), GUIContent("Suche")};
    std::string loginName = "dr.weiß";
    std::string loginPw = "1234";

    void OnGUI() override {
        // The product's dark grey behind everything, then the canvas fitted into the screen.
        GUI::DrawTexture(
            Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())), bg);
        const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
        // A square screen counts as landscape.
        const bool landscape = W >= H;
        canvasW = landscape ? 1248 : 780;
        canvasH = landscape ? 780 : 1248;
        // The smaller ratio keeps the whole canvas visible, and the matrix below centres the rest.
        // On 1920 x 1080 the ratios are 1.538 and 1.385, so s is 1.385, the canvas becomes 1728 px
        // wide and 96 px stay free on the left and right.
        const float s = std::min(W / canvasW, H / canvasH);
        // Points are scaled first and shifted afterwards; in the other order the centring offset
        // would be scaled as well. Everything drawn from here on uses canvas units, while the
        // background above was given in screen pixels.
        GUI::matrix =
            glm::translate(Matrix4x4(1.0f), Vector3((W - s * canvasW) / 2, (H - s * canvasH) / 2, 0)) *
            glm::scale(Matrix4x4(1.0f), Vector3(s, s, 1));

        GUISkin& skin = GUI::CurrentSkin();
        GUIStyle headerStyle = skin.box; // a copy: the skin keeps its own box
        headerStyle.normal.background = header;
        // The skin's box border belongs to its own background image and has no meaning for the
        // one-texel header texture.
        headerStyle.border = {};
        headerStyle.normal.textColor = Color::white();
        headerStyle.alignment = TextAnchor::MiddleCenter;
        headerStyle.wordWrap = true;
        headerStyle.fontSize = 20;
        headerStyle.fixedWidth = canvasW;
        headerStyle.margin = {};

        GUILayout::BeginArea(Rect(0, 0, canvasW, canvasH));
        // GetRect measures this text with headerStyle, so the Box below must use the same text and
        // style, or the reserved height no longer fits what is drawn.
        Rect title = GUILayoutUtility::GetRect(GUIContentRef("Sarnevo 3D · Steuerelemente der Oberfläche"),
                                               headerStyle);
        title.y = 0;
        // At least 48 units leave the back button 40 high, with 4 above and below. The change
        // affects only this local rect, not the space already reserved in the layout.
        title.height = std::max(48.0f, title.height);
        GUI::Box(title, "Sarnevo 3D · Steuerelemente der Oberfläche", headerStyle);
        GUIStyle backStyle = skin.button;
        backStyle.normal.textColor = Color::white();
        backStyle.stretchWidth = false;
        backStyle.padding.top = backStyle.padding.bottom = 4;
        GUI::Button(Rect(4, 4, 110, title.height - 8), GUIContentRef("Zurück", back), backStyle);

        // Landscape gives three columns of 1248 / 3 - 12 = 404 units, portrait two of 780 / 2 - 12
        // = 378. In portrait the third column gets a row of its own below, 764 wide.
        const float colW = landscape ? canvasW / 3 - 12 : canvasW / 2 - 12;
        GUILayout::BeginHorizontal();
        Column1(colW);
        Column2(colW);
        if (landscape) Column3(colW);
        GUILayout::EndHorizontal();
        if (!landscape) {
            GUILayout::BeginHorizontal();
            Column3(canvasW - 16);
            GUILayout::EndHorizontal();
        }
        GUILayout::EndArea();

        const Rect win = landscape ? Rect(canvasW - 410, canvasH - 236, 396, 222)
                                   : Rect(canvasW - 410, canvasH - 236, 396, 222);
        // The window ends 14 units from the right and bottom edges of the canvas. The lambda
        // captures only this and no locals of OnGUI, so it does not depend on them when the
        // toolkit calls it.
        GUI::Window(
            0, win, [this](int) { LoginWindow(); }, "Anmeldung am Praxisserver");
    }

    void Column1(float w) {
        GUILayout::BeginVertical(GUI::CurrentSkin().box, {GUILayout::Width(w)});
        GUILayout::Label("<size=20><b>Beschriftungen</b></size>");
        GUILayout::Label("Label: Zähne, Brücken, Kronen – Größe, Weiß, Fuß");
        GUILayout::Label(
            "Rich text: <b>fett</b>, <i>kursiv</i>, <color=#4FC3F7>farbig</color>, <size=24>groß</size>");
        GUILayout::Label(
            "Umgebrochen: Dieser längere Text bricht an der Breite der Spalte um, so wie die Beschreibung "
            "eines Bildes in der Galerie oder der Hinweis, dass keine Verbindung zum Server besteht.");
        GUILayout::Label("Marker: Kronen ■■□■□ (3 von 5 in 3D)");
        GUILayout::Box("Box mit Titel\nund zweiter Zeile", {GUILayout::Height(70)});
        GUIStyle left = GUI::CurrentSkin().label;
        // Right alignment shows only with wrapping off and a label wider than its text; the change
        // stays in this copy of the skin's label style.
        left.alignment = TextAnchor::MiddleRight;
        left.wordWrap = false;
        GUILayout::Label("rechtsbündig →", left);
        GUILayout::EndVertical();
    }

    void Column2(float w) {
        GUISkin& skin = GUI::CurrentSkin();
        GUILayout::BeginVertical(skin.box, {GUILayout::Width(w)});
        GUILayout::Label("<size=20><b>Schaltflächen</b></size>");
        GUILayout::Button("Schaltfläche");
        // Each variant below starts from a fresh copy of skin.button, so its image position does
        // not leak into the other buttons.
        GUIStyle iconLeft = skin.button;
        iconLeft.imagePosition = ImagePosition::ImageLeft;
        iconLeft.alignment = TextAnchor::MiddleLeft;
        GUILayout::Button(GUIContentRef("Bild links vom Text", back), iconLeft);
        GUILayout::BeginHorizontal();
        GUIStyle above = skin.button;
        above.imagePosition = ImagePosition::ImageAbove;
        GUILayout::Button(GUIContentRef("Bild über Text", thumb), above);
        GUIStyle only = skin.button;
        only.imagePosition = ImagePosition::ImageOnly;
        GUILayout::Button(thumb, only, {GUILayout::Width(110)});
        GUILayout::EndHorizontal();
        // Toolbar takes the selected index and returns the new one; without the assignment a tap
        // on a tab would be lost on the next call.
        toolbar = GUILayout::Toolbar(toolbar, tabs);
        GUILayout::BeginHorizontal();
        if (GUILayout::RepeatButton("−", {GUILayout::Width(48)})) ++held;
        GUILayout::Label("Halten: " + std::to_string(held), {GUILayout::Width(100)});
        if (GUILayout::RepeatButton("+", {GUILayout::Width(48)})) ++held;
        GUILayout::EndHorizontal();
        toggleOn = GUILayout::Toggle(toggleOn, "Patientensuche wird angezeigt");
        toggleOff = GUILayout::Toggle(toggleOff, "Wurzeln ausblenden");
        // This switch is global to the GUI, so it must be set back right after the button, or the
        // controls drawn later would be disabled too.
        GUI::enabled = false;
        GUILayout::Button("Gesperrt");
        GUI::enabled = true;
        GUILayout::EndVertical();
    }

    void Column3(float w) {
        GUISkin& skin = GUI::CurrentSkin();
        GUILayout::BeginVertical(skin.box, {GUILayout::Width(w)});
        GUILayout::Label("<size=20><b>Eingabe</b></size>");
        GUILayout::BeginHorizontal();
        GUILayout::Label("Name oder Nummer", {GUILayout::Width(w * 0.4f)});
        // Text fields get the member itself and their result is not used, unlike the toggles,
        // slider and scroll view, whose return value is assigned back. 25 limits the length.
        GUILayout::TextField(name, 25);
        GUILayout::EndHorizontal();
        GUILayout::BeginHorizontal();
        GUILayout::Label("Notiz", {GUILayout::Width(w * 0.4f)});
        GUILayout::TextField(note, 25);
        GUILayout::EndHorizontal();
        GUILayout::BeginHorizontal();
        GUILayout::Label("Passwort", {GUILayout::Width(w * 0.4f)});
        GUILayout::PasswordField(password, U'*', 25);
        GUILayout::EndHorizontal();
        GUILayout::BeginHorizontal();
        GUILayout::Label("Deckkraft", {GUILayout::Width(w * 0.4f)});
        slider = GUILayout::HorizontalSlider(slider, 0, 1);
        GUILayout::Label(std::to_string(static_cast<int>(std::lround(slider * 100))) + " %",
                         {GUILayout::Width(56)});
        GUILayout::EndHorizontal();
        scroll = GUILayout::BeginScrollView(scroll, {GUILayout::Height(150)});
        for (int i = 1; i <= 12; ++i)
            GUILayout::Label("Ergebnis " + std::to_string(i) + ": Schröder, Jürgen  #10" + std::to_string(i));
        GUILayout::EndScrollView();
        GUILayout::EndVertical();
    }

    // Positions are relative to the window, which is 396 x 222. Fields, buttons and the last label
    // all end at x = 384, and the lowest ends at y = 210, so a smaller window rect in OnGUI needs
    // new numbers here.
    void LoginWindow() {
        GUI::Label(Rect(6, 40, 140, 30), "Benutzername");
        GUI::TextField(Rect(150, 40, 234, 30), loginName, 25);
        GUI::Label(Rect(6, 76, 140, 30), "Passwort");
        GUI::PasswordField(Rect(150, 76, 234, 30), loginPw, U'*', 25);
        GUI::Button(Rect(6, 118, 185, 40), "Bestätigen");
        GUI::Button(Rect(199, 118, 185, 40), "Abbruch");
        GUI::Label(Rect(6, 166, 378, 44), "Fenster: eigener Inhalt, Titel, Rahmen");
    }
};

// Returns the first matching record of the last repaint, or nullptr; an empty text matches any
// text. The pointer refers to the recorded data, so callers take the position out of it before
// they run another frame.
const ControlRecord* Find(std::string_view kind, std::string_view text) {
    for (const ControlRecord& r : GUIDebug::LastRepaint())
        if (r.kind == kind && (text.empty() || r.text == text)) return &r;
    return nullptr;
}

void TapAt(Vector2 topLeftPx, float dt) {
    // Control rects count y from the top, touches from the bottom: on a 780 px high screen, y =
    // 100 becomes 680.
    const Vector2 p(topLeftPx.x, static_cast<float>(Screen::height()) - topLeftPx.y);
    // Press and release go into separate frames, so the controls see the touch go down before it
    // is lifted.
    Input::QueueTouch(0, TouchPhase::Began, p);
    Engine::Frame(dt);
    Input::QueueTouch(0, TouchPhase::Ended, p);
    Engine::Frame(dt);
}

int Run(const Args& args) {
    CommandLine cl(args, {"--size", "-o", "--dpi"}, {"--software"});
    int width = 1248, height = 780;
    cl.GetSize("--size", width, height);
    const float dpi = cl.GetFloat("--dpi", 160, 50, 1000);
    const std::string out = cl.Get("-o");
    // Checked after the options have been read, so one test covers a bad command line and a
    // missing -o. Exit code 2 means wrong usage, 1 a picture that could not be written.
    if (!cl.ok() || out.empty()) {
        std::fprintf(stderr,
                     "sarnevo gui-demo: %s\nusage: sarnevo gui-demo [--size 1248x780] [--dpi 160] "
                     "[--software] -o out.png\n",
                     cl.ok() ? "an output file (-o) is needed" : cl.error().c_str());
        return 2;
    }
    std::string error;
    // With --software the renderer is not even tried; when opening it fails, the command continues
    // on the same CPU path.
    bool gpu = !cl.Has("--software") && Headless::Open(width, height, dpi, &error);
    if (!gpu) {
        if (!cl.Has("--software"))
            std::fprintf(stderr, "sarnevo gui-demo: no headless renderer (%s); drawing on the CPU\n",
                         error.c_str());
        // Without the headless platform, the screen size and the per-frame input step have to be
        // supplied here, before the first frame lays out controls or reads touches.
        Screen::SetMetrics(width, height, dpi);
        Engine::AddHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
    }
    GUI::Install();
    // Must be on before the frames below, because Find and the control count read the recorded
    // repaint.
    GUIDebug::SetRecording(true);
    SceneManager::CreateEmptyScene("gui-demo");
    GameObject* go = GameObject::Create("ControlGallery");
    go->AddComponent<ControlGallery>();
    const float dt = 1.0f / 60.0f;
    // Find needs a finished repaint, so frames have to run before the first lookup.
    Engine::Frame(dt);
    Engine::Frame(dt);
    // Hold the "+" repeat button for a few frames.
    if (const ControlRecord* plus = Find("RepeatButton", "+")) {
        const Vector2 c = plus->screenRect.center();
        const Vector2 p(c.x, static_cast<float>(Screen::height()) - c.y);
        Input::QueueTouch(1, TouchPhase::Began, p);
        for (int i = 0; i < 5; ++i)
            Engine::Frame(dt);
        Input::QueueTouch(1, TouchPhase::Ended, p);
        Engine::Frame(dt);
    }
    // Focus the first text field and type, so the picture shows focus, caret and typed umlauts.
    if (const ControlRecord* f = Find("TextField", "")) {
        // There is no break, so the last text field with empty text wins; if there is none, f
        // stays at the first text field.
        for (const ControlRecord& r : GUIDebug::LastRepaint())
            if (r.kind == "TextField" && r.text.empty()) f = &r;
        TapAt(f->screenRect.center(), dt);
        // The text is queued only after the tap has run its two frames, since typing goes to the
        // field that has the focus by then.
        Input::QueueText("Brücke ß");
        Engine::Frame(dt);
    }
    Engine::Frame(dt);
    bool ok = false;
    if (gpu) {
        // The screenshot has to be taken before Close shuts the renderer down.
        ok = Headless::SaveScreenshot(out, &error);
        Headless::Close();
    } else {
        // The CPU path paints the draw list of the last frame, over the same grey as the gallery's
        // own background.
        const auto px = RasterizeDrawList(CurrentDrawList(), width, height, Color(0.18f, 0.18f, 0.18f));
        ok = WritePNG(out, width, height, reinterpret_cast<const uint8_t*>(px.data()), &error);
    }
    GUI::Uninstall();
    SceneManager::UnloadAll();
    // Tested only after the teardown, so the GUI and the scene are released on failure too.
    if (!ok) {
        std::fprintf(stderr, "sarnevo gui-demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu draw commands, %zu controls\n", out.c_str(), CurrentDrawList().commands.size(),
                GUIDebug::LastRepaint().size());
    return 0;
}

// The options are spelled out here and again in Run's usage message; change both together.
SARNEVO_COMMAND({"gui-demo", "[--size 1248x780] [--dpi 160] [--software] -o out.png", Run});

} // namespace
} // namespace sarnevo::app
