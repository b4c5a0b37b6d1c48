// The app as a page: the same scenes and screens as the window, started from the browser's main loop.
// The page's script reads the test surface through the exported functions (window.sarnevo.guiDump(),
// sceneDump(), frame()).
#include "app/GuiDump.h"
#include "app/Scenes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/web/Page.h"
#include "scene/Interface.h"
#include "scene/SceneDump.h"
#include "shell/Global.h"
#include "viewer/TransferParams.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The browser's language ("de-AT" -> "de_AT"), and what the address asks for: ?scene=NAME (the
// developer panel: testcontainer), ?findings=STRING (handed to the 3D screen as a gallery picture's 3D
// button does, as the native --findings; for comparing the two).
// clang-format off
EM_JS(char*, sarnevo_web_locale, (), {
    const l = (navigator.languages && navigator.languages[0]) || navigator.language || "en-US";
    return stringToNewUTF8(l.replace("-", "_"));
});
// clang-format on
// clang-format off
EM_JS(char*, sarnevo_web_param, (const char* name), {
    const s = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
    return stringToNewUTF8(s);
});
// clang-format on

namespace sarnevo::app {
// Scenes.cpp looks for assets next to the running file; in a page they are in /assets.
const std::string& ExecutablePath() {
    static const std::string p = "/bin/sarnevo";
    return p;
}
} // namespace sarnevo::app

namespace {
std::string TakeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}
// The settings the server that serves the page asks for (page-settings.json, copied here by the page's
// script). A preset (a demonstration's practice) lives in a store of its own, so that the settings
// the user keeps are untouched and the preset ends when that server no longer sends it. Only the
// practice link's two settings can be preset.
void ApplyPageSettings() {
    std::ifstream in("/page-settings.json", std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning("page-settings.json is not a JSON object; ignored");
        return;
    }
    const auto preset = j.find("preset");
    if (preset == j.end()) return;
    if (!preset->is_object()) {
        engine::Log::Warning("page-settings.json: \"preset\" is not an object; ignored");
        return;
    }
    engine::PlayerPrefs::SetPath("/prefs/preset.json");
    for (const auto& [key, value] : preset->items()) {
        if ((key != "kalterovesmiraid" && key != "showQorvelConnect") || !value.is_string()) {
            engine::Log::Warning("page-settings.json: preset \"" + key + "\" ignored");
            continue;
        }
        engine::PlayerPrefs::SetString(key, value.get<std::string>());
    }
    engine::Log::Info("the page starts with the settings its server presets");
}

std::string& scratch() {
    static std::string s;
    return s;
}
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* sarnevo_gui_dump() {
    scratch() = sarnevo::app::GuiDumpLine(engine::Page::frame());
    return scratch().c_str();
}
EMSCRIPTEN_KEEPALIVE const char* sarnevo_scene_dump() {
    if (auto* itf = engine::FindObjectOfType<sarnevo::Interface>())
        scratch() = sarnevo::DumpScene(*itf).dump();
    else
        scratch() = R"({"scene": "none"})";
    return scratch().c_str();
}
EMSCRIPTEN_KEEPALIVE int sarnevo_frame() {
    return engine::Page::frame();
}
}

int main() {
    const std::string locale = TakeString(sarnevo_web_locale());
    // The locale decides the language, the number format and the paper, as LANG does on a desktop.
    setenv("LANG", (locale + ".UTF-8").c_str(), 1);
    const std::string lang = locale.substr(0, 2);
    engine::Application::SetSystemLanguage(lang == "de" ? "de" : "en");
    // The page's script mounts the browser's storage here and writes it back after each save.
    engine::PlayerPrefs::SetPath("/prefs/prefs.json");
    // Saved charts go to the browser's storage beside the settings, so that a reload keeps them.
    setenv("XDG_DOCUMENTS_DIR", "/prefs/documents", 1);
    ApplyPageSettings();
    engine::GUIDebug::SetRecording(true);
    // The head scene is not among the files the first frame needs: the page fetches it in the
    // background, and a scene made from it waits until it is here.
    engine::Resources::SetRoot("/assets");
    if (!engine::Resources::Locate("cat", {".json"})) {
        std::fprintf(stderr, "sarnevo: the page's assets have no catalogue (cat.json)\n");
        return 1;
    }
    engine::SceneManager::SetLoadGate([](std::string_view name) {
        if (name != sarnevo::app::HeadScene() && name != "testcontainer") return true;
        return engine::Resources::Request("Scenes/brenvik", {".glb"}) !=
               engine::Resources::Availability::Pending;
    });
    sarnevo::app::RegisterScenes(true);
    engine::GUI::Install();
    std::string first = TakeString(sarnevo_web_param("scene"));
    const std::string findings = TakeString(sarnevo_web_param("findings"));
    if (first.empty() || !engine::SceneManager::IsRegistered(first)) {
        if (!first.empty()) engine::Log::Warning("no scene \"" + first + "\"; starting as usual");
        first = sarnevo::app::FirstScene();
    }
    engine::Page::Options o;
    o.beforeFrame = [first, findings, handedOver = false](int frame) mutable {
        if (frame == 1) engine::SceneManager::LoadScene(first);
        const engine::Scene* s = engine::SceneManager::GetActiveScene();
        if (!findings.empty() && !handedOver && frame >= 2 && s &&
            s->name() != sarnevo::Global::LvlDownloadAssets) {
            handedOver = true;
            sarnevo::TransferParams::Clear();
            sarnevo::TransferParams::param1 = findings;
            sarnevo::TransferParams::paramWindowTitle = "Befund";
            sarnevo::Global::Load3DHead(nullptr);
        }
    };
    if (std::string why; !engine::Page::Start(std::move(o), &why)) {
        std::fprintf(stderr, "sarnevo: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
