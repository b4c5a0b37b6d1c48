// sarnevo scene-dump --findings "<string>" [--befund 0-2] [--lang de|en] [--assets DIR]
// Applies a findings string to the head scene as the 3D screen does (rebuild, then the commands) and
// prints the denture's state as one JSON object.
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Scenes.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "scene/Interface.h"
#include "scene/SceneDump.h"

#include <cstdio>
#include <iostream>

namespace {
using sarnevo::app::Args;
using sarnevo::app::CommandLine;

constexpr float kFrame = 1.0f / 60.0f;

int Usage(const std::string& why) {
    std::fprintf(stderr, "sarnevo scene-dump: %s\n", why.c_str());
    std::fprintf(
        stderr,
        "usage: sarnevo scene-dump --findings \"<string>\" [--befund 0-2] [--lang de|en] [--assets DIR]\n");
    return 2;
}

int RunDump(const Args& args) {
    CommandLine cl(args, {"--findings", "--befund", "--lang", "--assets"}, {});
    if (!cl.ok()) return Usage(cl.error());
    const int befund = cl.GetInt("--befund", 0, 0, 2);
    if (!cl.ok()) return Usage(cl.error());
    if (!cl.Has("--findings")) return Usage("--findings is required (an empty string is allowed)");
    const std::string lang = cl.Get("--lang", "en");
    if (lang != "de" && lang != "en") return Usage("--lang must be de or en");

    // The language picks the texts; findings read the same in either (a string is written once).
    engine::Application::SetSystemLanguage(lang);
    engine::Resources::SetRoot(engine::FindAssetRoot(sarnevo::app::ExecutablePath(), cl.Get("--assets")));
    if (std::string why; !sarnevo::app::HeadSceneAvailable(&why)) {
        std::fprintf(stderr, "sarnevo scene-dump: %s\n", why.c_str());
        return 1;
    }

    if (std::string why; !sarnevo::app::LoadHeadSceneForTool(&why)) {
        std::fprintf(stderr, "sarnevo scene-dump: the head scene does not load: %s\n", why.c_str());
        engine::SceneManager::UnloadAll();
        return 1;
    }
    auto* itf = engine::FindObjectOfType<sarnevo::Interface>();
    if (!itf) {
        std::fprintf(stderr, "sarnevo scene-dump: the scene '%s' has no scene model\n",
                     sarnevo::app::HeadScene().c_str());
        engine::SceneManager::UnloadAll();
        return 1;
    }
    const std::string f = cl.Get("--findings");
    sarnevo::Interface::SetBefund(befund == 0 ? f : "", befund == 1 ? f : "", befund == 2 ? f : "");
    itf->ShowBefund(befund);
    for (int i = 0; i < 600 && itf->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    // One more frame: morph routines started by the last commands switch their updaters off again.
    engine::Engine::Frame(kFrame);

    std::cout << sarnevo::DumpScene(*itf).dump() << "\n";
    engine::SceneManager::UnloadAll();
    return 0;
}
} // namespace

SARNEVO_COMMAND({"scene-dump", "--findings \"<string>\" [--befund 0-2] [--lang de|en] [--assets DIR]",
                 RunDump});
