// sarnevo render --findings "<string>" [--mode 0-3] [--size 1248x780] [--dpi D] -o out.png
// Renders a findings string on the head scene, headless, into a PNG.
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Scenes.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/Headless.h"
#include "scene/FindingsCheck.h"
#include "scene/Interface.h"

#include <cstdio>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

constexpr float kFrame = 1.0f / 60.0f;

int Usage(const std::string& why) {
    std::fprintf(stderr, "sarnevo render: %s\n", why.c_str());
    std::fprintf(
        stderr,
        "usage: sarnevo render --findings \"<string>\" [--mode 0-3] [--size WxH] [--dpi D] [--frames N]\n"
        "                      [--assets DIR] -o out.png\n");
    return 2;
}

// Where a findings string meets the scene: hands it to the scene model the way the 3D screen does,
// waits until the model's routine has executed it, then applies the head mode if one was asked for.
// Returns false when the scene has no scene model to take it.
bool ApplyFindingsToScene(const std::string& findings, int mode, int maxFrames) {
    auto* iface = engine::FindObjectOfType<sarnevo::Interface>();
    if (!iface) return false;
    sarnevo::Interface::SetBefund(findings, "", "");
    iface->ShowBefund(0);
    for (int i = 0; i < maxFrames && iface->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    if (mode >= 0) iface->SetMode(mode);
    return true;
}

int RunRender(const Args& args) {
    CommandLine cl(args, {"--findings", "--mode", "--size", "--dpi", "--frames", "--assets", "-o"}, {});
    if (!cl.ok()) return Usage(cl.error());
    int width = 1248, height = 780;
    cl.GetSize("--size", width, height);
    const int mode = cl.GetInt("--mode", -1, 0, 3);
    const float dpi = cl.GetFloat("--dpi", 160, 1, 9999);
    // Frames after the findings are in: the touch camera's focus animation settles in about a second.
    const int frames = cl.GetInt("--frames", 90, 1, 100'000);
    if (!cl.ok()) return Usage(cl.error());
    if (!cl.Has("--findings")) return Usage("--findings is required (an empty string is allowed)");
    const std::string out = cl.Get("-o");
    if (out.empty()) return Usage("-o out.png is required");
    const std::string findings = cl.Get("--findings");

    // A string the app would stop executing part-way renders nothing anyone asked for: refused, as the
    // handout refuses it.
    const auto check = sarnevo::CheckFindings(findings);
    if (!check.ok) {
        std::fprintf(stderr, "sarnevo render: the findings string stops at record %d: %s\n", check.stopRecord,
                     check.reason.c_str());
        return 1;
    }

    engine::Resources::SetRoot(engine::FindAssetRoot(sarnevo::app::ExecutablePath(), cl.Get("--assets")));
    if (std::string why; !sarnevo::app::HeadSceneAvailable(&why)) {
        std::fprintf(stderr, "sarnevo render: %s\n", why.c_str());
        return 1;
    }
    std::string error;
    if (!engine::Headless::Open(width, height, dpi, &error)) {
        std::fprintf(stderr, "sarnevo render: headless rendering unavailable: %s\n", error.c_str());
        return 1;
    }
    if (std::string why; !sarnevo::app::LoadHeadSceneForTool(&why)) {
        std::fprintf(stderr, "sarnevo render: the head scene does not load: %s\n", why.c_str());
        engine::SceneManager::UnloadAll();
        engine::Headless::Close();
        return 1;
    }
    if (!ApplyFindingsToScene(findings, mode, 600))
        std::fprintf(stderr,
                     "sarnevo render: the scene '%s' has no scene model; rendering it without findings\n",
                     sarnevo::app::HeadScene().c_str());
    engine::Headless::RunOptions o;
    o.frames = frames;
    o.screenshot = out;
    const bool ok = engine::Headless::Run(o, &error);
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
    if (!ok) {
        std::fprintf(stderr, "sarnevo render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

SARNEVO_COMMAND({"render",
                 "--findings \"<string>\" [--mode 0-3] [--size WxH] [--dpi D] [--frames N] -o out.png",
                 RunRender});
