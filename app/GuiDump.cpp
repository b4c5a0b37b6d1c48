/*
 * Turns the controls recorded in the GUI's last repaint into one JSON line, headed by the frame
 * number and the page shown. The records come from engine::GUIDebug, whose recording RunApp
 * switches on before the first frame. The page is worked out afresh for each line from global
 * flags, the objects present and the active scene's name.
 */
#include "app/GuiDump.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Screen.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "viewer/Testcontainer.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace sarnevo::app {

namespace {
// Folds the GUI's control kinds into the smaller set the dump uses; a kind not listed here comes
// out as "label".
const char* KindOf(const engine::ControlRecord& r) {
    const std::string_view k = r.kind;
    if (k == "Button" || k == "RepeatButton" || k == "Toolbar") return "button";
    if (k == "Toggle") return "toggle";
    if (k == "TextField") return "field";
    if (k == "PasswordField") return "password";
    if (k == "HorizontalSlider") return "slider";
    if (k == "Texture") return "image";
    if (k == "Window") return "window";
    if (k == "Box") return "box";
    // A label counts as an image only when it has a picture and no text; with both it stays a
    // label.
    if (k == "Label") return r.text.empty() && !r.image.empty() ? "image" : "label";
    return "label";
}
} // namespace

std::string CurrentPage() {
    // Has to come first: the head scene's camera carries a Gui too, which would otherwise answer
    // with its own page.
    if (Global::b3dMode && Global::bDentureReady) return "3d";
    if (auto* g = engine::FindObjectOfType<Gui>()) return g->currentPage();
    if (engine::FindObjectOfType<Testcontainer>()) return "testcontainer";
    if (const engine::Scene* s = engine::SceneManager::GetActiveScene()) {
        if (s->name() == Global::LvlLoading) return "loading";
        if (s->name() == Global::LvlDownloadAssets) return "loading";
    }
    return "none";
}

std::string GuiDumpLine(int frame) {
    // ordered_json writes the keys in the order they are set below; plain json would sort them by
    // name.
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["page"] = CurrentPage();
    nlohmann::ordered_json controls = nlohmann::ordered_json::array();
    const float screenH = static_cast<float>(engine::Screen::height());
    for (const engine::ControlRecord& r : engine::GUIDebug::LastRepaint()) {
        const engine::Rect& p = r.screenRect;
        nlohmann::ordered_json c;
        c["kind"] = KindOf(r);
        // Only what the screen shows: a password field's text is already its mask; a drawn picture
        // has no text.
        c["text"] = r.kind == "Texture" ? std::string() : r.text;
        c["name"] = r.name;
        c["image"] = r.image.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.image);
        c["rect"] = {p.x, p.y, p.width, p.height};
        // Centre of the control with y flipped: on a 780 pixel high screen a rect of x 100, y 20,
        // 200 by 40 gives the tap point (200, 740).
        c["tap"] = {p.x + p.width / 2, screenH - (p.y + p.height / 2)};
        c["on"] = r.on;
        c["focused"] = r.focused;
        c["enabled"] = r.enabled;
        controls.push_back(std::move(c));
    }
    line["controls"] = std::move(controls);
    // Indent -1 keeps the dump on one line. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace sarnevo::app
