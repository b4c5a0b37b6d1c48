// `sarnevo` without a command word: the app. In a window (SDL), or headless through EGL for tests,
// CI and screenshots:
//   sarnevo --headless --size 1248x780 --dpi 160 --frames 120 --input taps.txt --screenshot out.png
//           --gui-dump gui.jsonl --scene-dump scene.json
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/DemoPractice.h"
#include "app/GuiDump.h"
#include "app/Scenes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputFile.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/sdl/Window.h"
#include "practice/ESConnect.h"
#include "scene/Interface.h"
#include "scene/SceneDump.h"
#include "shell/Global.h"
#include "viewer/ChartPage.h"
#include "viewer/FhirHandOver.h"
#include "viewer/TransferParams.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

constexpr const char* kOptions =
    "[--headless] [--size WxH] [--dpi D] [--frames N] [--screenshot out.png] [--screenshot-every K] "
    "[--input script.txt] [--gui-dump gui.jsonl] [--scene-dump scene.json] [--lang de|en] [--prefs FILE] "
    "[--assets DIR] [--scene NAME, e.g. testcontainer (the developer panel)] [--findings \"<string>\"] "
    "[--fhir bundle.json] [--chart (the dental chart page; with --fhir on that bundle)] [--patient-findings "
    "S1 --patient-plan S2 "
    "--patient-alt S3 --patient-title T --patient-photo photo.png] [--handover-frame N] "
    "[--demo-practice] [--demo-fault NAME] [--wait-network] [--log FILE]";

// Far above any photo a practice server sends; its size in pixels is bounded again when it decodes.
constexpr size_t kMaxPhotoBytes = size_t(64) << 20;

int Usage(const std::string& why) {
    std::fprintf(stderr, "sarnevo: %s\n", why.c_str());
    std::fprintf(stderr, "usage: sarnevo %s\n", kOptions);
    return 2;
}

// $XDG_STATE_HOME/sarnevo/sarnevo.log, else ~/.local/state/sarnevo/sarnevo.log; empty without a home.
std::string DefaultLogFile() {
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s == '/')
        return std::string(s) + "/sarnevo/sarnevo.log";
    if (const char* h = std::getenv("HOME"); h && *h == '/')
        return std::string(h) + "/.local/state/sarnevo/sarnevo.log";
    return "";
}

// The 3D scene as it stands, or {"scene": "none"} when the app never showed it.
std::string SceneDumpText() {
    if (auto* itf = engine::FindObjectOfType<sarnevo::Interface>()) return sarnevo::DumpScene(*itf).dump();
    return R"({"scene": "none"})";
}

int RunApp(const Args& args) {
    CommandLine cl(
        args, {"--size",         "--dpi",         "--frames",        "--screenshot",    "--screenshot-every",
               "--input",        "--assets",      "--findings",      "--fhir",          "--gui-dump",
               "--scene-dump",   "--lang",        "--prefs",         "--scene",         "--patient-findings",
               "--patient-plan", "--patient-alt", "--patient-title", "--patient-photo", "--handover-frame",
               "--demo-fault",   "--log"},
        {"--headless", "--demo-practice", "--wait-network", "--chart"});
    if (!cl.ok()) return Usage(cl.error());
    const bool headless = cl.Has("--headless");
    int width = 1248, height = 780;
    cl.GetSize("--size", width, height);
    const float dpi = cl.GetFloat("--dpi", 160, 1, 9999);
    // Headless runs end by themselves; a window runs until closed unless told otherwise.
    const int frames = cl.GetInt("--frames", headless ? 1 : 0, headless ? 1 : 0, 10'000'000);
    const int every = cl.GetInt("--screenshot-every", 0, 1, 10'000'000);
    const int handoverFrame = cl.GetInt("--handover-frame", 2, 2, 10'000'000);
    if (!cl.ok()) return Usage(cl.error());
    const std::string screenshot = cl.Get("--screenshot");
    const std::string guiDump = cl.Get("--gui-dump");
    const std::string sceneDump = cl.Get("--scene-dump");
    if (cl.Has("--screenshot-every") && screenshot.empty() && guiDump.empty())
        return Usage("--screenshot-every needs --screenshot or --gui-dump");
    if (!headless && !screenshot.empty() && frames == 0) return Usage("a window screenshot needs --frames");
    if (!headless && (!guiDump.empty() || !sceneDump.empty()))
        return Usage("--gui-dump and --scene-dump need --headless");
    if (cl.Has("--lang")) {
        const std::string lang = cl.Get("--lang");
        if (lang != "de" && lang != "en") return Usage("--lang must be de or en");
        engine::Application::SetSystemLanguage(lang);
    }
    if (cl.Has("--prefs")) engine::PlayerPrefs::SetPath(cl.Get("--prefs"));
    // Every diagnostic line is kept in the log file: the window's by default, a headless run's when
    // asked (tests run many at once and keep theirs on stderr).
    if (const std::string log = cl.Has("--log") ? cl.Get("--log")
                                : headless      ? ""
                                                : DefaultLogFile();
        !engine::Log::SetFile(log))
        engine::Log::Warning("the log file " + log + " cannot be written; the log goes to the terminal only");

    std::optional<engine::InputScript> script;
    if (cl.Has("--input")) {
        std::string why;
        script = engine::InputScript::Load(cl.Get("--input"), &why);
        if (!script) return Usage(why);
    }
    // The GUI dump grows frame by frame in a temporary file and takes its name only when the run ends
    // well: a reader never sees half a dump.
    std::optional<engine::OutputFile> dumpOut;
    if (!guiDump.empty()) {
        dumpOut.emplace(guiDump);
        if (!dumpOut->ok()) {
            std::fprintf(stderr, "sarnevo: %s\n", dumpOut->error().c_str());
            return 1;
        }
        engine::GUIDebug::SetRecording(true);
    }
    if (std::string why; !sarnevo::app::UseAppAssets(cl.Get("--assets"), &why)) {
        std::fprintf(stderr, "sarnevo: %s\n", why.c_str());
        return 1;
    }
    // The demo practice (and its test options) before the first scene reads the preferences.
    sarnevo::app::DemoPractice demo;
    if (cl.Has("--demo-fault") && !cl.Has("--demo-practice"))
        return Usage("--demo-fault needs --demo-practice");
    if (cl.Has("--wait-network") && !headless) return Usage("--wait-network needs --headless");
    if (std::string why;
        cl.Has("--demo-practice") && !demo.Start(cl.Get("--prefs"), cl.Get("--demo-fault"), &why))
        return Usage(why);
    const bool waitNetwork = cl.Has("--wait-network");
    sarnevo::app::RegisterScenes(true);
    engine::GUI::Install(); // the screens draw in the GUI passes of every frame
    const std::string first = cl.Has("--scene") ? cl.Get("--scene") : sarnevo::app::FirstScene();
    if (!engine::SceneManager::IsRegistered(first)) return Usage("no scene \"" + first + "\"");
    // The scene starts in the first frame, once the backend has set the screen metrics it reads.
    // --findings hands a string over to the 3D screen as a gallery image's 3D button does; the patient
    // options hand over three strings, a title and a photo as a chosen patient does.
    const bool patient = cl.Has("--patient-findings");
    const bool showFindings = cl.Has("--findings") || patient;
    const std::string findings = cl.Get(patient ? "--patient-findings" : "--findings");
    std::shared_ptr<engine::Texture2D> photo;
    if (cl.Has("--patient-photo")) {
        // The same bounds as a photo from the practice server.
        std::string bytes, why;
        if (engine::ReadInputFile(cl.Get("--patient-photo"), kMaxPhotoBytes, bytes, &why))
            photo = engine::DecodeImage(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &why,
                sarnevo::ESConnect::kMaxPhotoSide);
        if (!photo) {
            std::fprintf(stderr, "sarnevo: --patient-photo %s: %s\n", cl.Get("--patient-photo").c_str(),
                         why.c_str());
            return 1;
        }
    }
    bool handedOver = false;
    // A head scene that does not load is told once, and the run counts as failed.
    std::string headError;
    auto noteHeadScene = [&] {
        if (!headError.empty()) return;
        headError = sarnevo::Global::HeadSceneLoadError();
        if (!headError.empty())
            std::fprintf(stderr, "sarnevo: the head scene does not load: %s\n", headError.c_str());
    };
    auto beforeFrame = [&](int frame) {
        noteHeadScene();
        if (waitNetwork) sarnevo::app::DemoPractice::WaitForNetwork();
        if (frame == 1) engine::SceneManager::LoadScene(first);
        // --chart opens the chart page (on the bundle of --fhir), once a page is up.
        if (cl.Has("--chart") && !handedOver && frame >= 2 && engine::SceneManager::GetActiveScene() &&
            engine::SceneManager::GetActiveScene()->name() != sarnevo::Global::LvlDownloadAssets) {
            handedOver = true; // a bundle that does not read is logged; the chart opens empty then
            if (!cl.Has("--fhir") || !sarnevo::ChartPage::OpenBundle(cl.Get("--fhir"), nullptr))
                sarnevo::ChartPage::Open({"", "", ""}, "");
        }
        // --fhir opens a bundle as a patient from the practice link opens, once a page is up.
        if (cl.Has("--fhir") && !handedOver && frame >= 2 && engine::SceneManager::GetActiveScene() &&
            engine::SceneManager::GetActiveScene()->name() != sarnevo::Global::LvlDownloadAssets) {
            handedOver = true; // a bundle that does not read is logged; the app stays on its page
            sarnevo::OpenFhirBundle(cl.Get("--fhir"), nullptr);
        }
        if (showFindings && !handedOver && frame >= handoverFrame) {
            const engine::Scene* s = engine::SceneManager::GetActiveScene();
            // The start-up scenes pass on by themselves; hand over once a page is up.
            if (s && s->name() != sarnevo::Global::LvlDownloadAssets) {
                handedOver = true;
                sarnevo::TransferParams::HandOver h;
                h.findings = findings;
                h.title = cl.Get("--patient-title", sarnevo::Global::InLanguage("Befund", "Findings"));
                if (patient) {
                    h.plan = cl.Get("--patient-plan");
                    h.alt = cl.Get("--patient-alt");
                    h.photo = photo;
                    h.patient = true;
                }
                sarnevo::TransferParams::HandOverTo3D(h);
            }
        }
    };
    auto afterFrame = [&](int frame, bool last) {
        if (!dumpOut) return;
        const bool shot = last || (every > 0 && frame % every == 0);
        if (shot) dumpOut->Write(sarnevo::app::GuiDumpLine(frame) + "\n");
    };

    std::string error;
    bool ok = false;
    if (headless) {
        if (!engine::Headless::Open(width, height, dpi, &error)) {
            std::fprintf(stderr, "sarnevo: headless rendering unavailable: %s\n", error.c_str());
            return 1;
        }
        engine::Headless::RunOptions o;
        o.frames = frames;
        o.screenshot = screenshot;
        o.screenshotEvery = screenshot.empty() ? 0 : every;
        o.script = script ? &*script : nullptr;
        o.beforeFrame = beforeFrame;
        o.afterFrame = afterFrame;
        ok = engine::Headless::Run(o, &error);
        if (std::string why;
            !sceneDump.empty() && !engine::WriteFileAtomically(sceneDump, SceneDumpText() + "\n", &why)) {
            if (ok)
                error = why;
            else
                error += "; " + why;
            ok = false;
        }
        noteHeadScene();
        engine::SceneManager::UnloadAll();
        engine::Headless::Close();
    } else {
        engine::Window::Options o;
        o.width = width;
        o.height = height;
        o.frames = frames;
        o.screenshot = screenshot;
        o.script = script ? &*script : nullptr;
        o.beforeFrame = beforeFrame;
        ok = engine::Window::Run(o, &error);
        noteHeadScene();
        engine::SceneManager::UnloadAll();
    }
    if (dumpOut && !dumpOut->Commit()) {
        error = ok ? dumpOut->error() : error + "; " + dumpOut->error();
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "sarnevo: %s\n", error.c_str());
        return 1;
    }
    return headError.empty() ? 0 : 1;
}
} // namespace

SARNEVO_COMMAND({"app", kOptions, RunApp});
