// `sarnevo` without a command word: the app. In a window (SDL), or headless through EGL for tests,
// CI and screenshots:
//   sarnevo --headless --size 1248x780 --dpi 160 --frames 120 --input taps.txt --screenshot out.png
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Scenes.h"
#include "engine/core/GameObject.h"
#include "scene/Interface.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/sdl/Window.h"

#include <cstdio>
#include <optional>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

int Usage(const std::string& why) {
    std::fprintf(stderr, "sarnevo: %s\n", why.c_str());
    std::fprintf(stderr,
                 "usage: sarnevo [--headless] [--size WxH] [--dpi D] [--frames N] [--screenshot out.png]\n"
                 "               [--screenshot-every K] [--input script.txt] [--assets DIR] [--findings "
                 "\"<string>\"]\n");
    return 2;
}

int RunApp(const Args& args) {
    CommandLine cl(args,
                   {"--size", "--dpi", "--frames", "--screenshot", "--screenshot-every", "--input",
                    "--assets", "--findings"},
                   {"--headless"});
    if (!cl.ok()) return Usage(cl.error());
    const bool headless = cl.Has("--headless");
    int width = 1248, height = 780;
    cl.GetSize("--size", width, height);
    const float dpi = cl.GetFloat("--dpi", 160, 1, 9999);
    // Headless runs end by themselves; a window runs until closed unless told otherwise.
    const int frames = cl.GetInt("--frames", headless ? 1 : 0, headless ? 1 : 0, 10'000'000);
    const int every = cl.GetInt("--screenshot-every", 0, 1, 10'000'000);
    if (!cl.ok()) return Usage(cl.error());
    const std::string screenshot = cl.Get("--screenshot");
    if (cl.Has("--screenshot-every") && screenshot.empty())
        return Usage("--screenshot-every needs --screenshot");
    if (!headless && !screenshot.empty() && frames == 0) return Usage("a window screenshot needs --frames");

    std::optional<engine::InputScript> script;
    if (cl.Has("--input")) {
        std::string why;
        script = engine::InputScript::Load(cl.Get("--input"), &why);
        if (!script) return Usage(why);
    }
    engine::Resources::SetRoot(engine::FindAssetRoot(sarnevo::app::ExecutablePath(), cl.Get("--assets")));
    sarnevo::app::RegisterScenes();
    engine::GUI::Install(); // the screens draw in the GUI passes of every frame
    const std::string first = sarnevo::app::FirstScene();
    // The scene starts in the first frame, once the backend has set the screen metrics it reads.
    // Until the 2D screens hand findings over, --findings shows a string on the denture once the scene
    // model is up, the way the 3D screen does.
    const bool showFindings = cl.Has("--findings");
    const std::string findings = cl.Get("--findings");
    auto beforeFrame = [&](int frame) {
        if (frame == 1) engine::SceneManager::LoadScene(first);
        if (frame == 2 && showFindings) {
            if (auto* iface = engine::FindObjectOfType<sarnevo::Interface>()) {
                sarnevo::Interface::SetBefund(findings, "", "");
                iface->ShowBefund(0);
            } else {
                std::fprintf(stderr, "sarnevo: the first scene has no denture to show --findings on\n");
            }
        }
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
        o.screenshotEvery = every;
        o.script = script ? &*script : nullptr;
        o.beforeFrame = beforeFrame;
        ok = engine::Headless::Run(o, &error);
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
        engine::SceneManager::UnloadAll();
    }
    if (!ok) {
        std::fprintf(stderr, "sarnevo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

SARNEVO_COMMAND({"app",
                 "[--headless] [--size WxH] [--dpi D] [--frames N] [--screenshot out.png] "
                 "[--screenshot-every K] [--input script.txt] [--assets DIR] [--findings \"<string>\"]",
                 RunApp});
