// libFuzzer target: any bytes as a findings string, shown on the generated head scene the way the 3D
// screen shows one (rebuild, then the commands). The scene model either runs the string to its end or
// stops at a record with a reason; a string that the static check calls ok must run to its end.
// Assets: SARNEVO_ASSETS, else the build's asset folder.
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "scene/Definitions.h"
#include "scene/FindingsCheck.h"
#include "scene/Interface.h"
#include "viewer/HeadScene.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
sarnevo::Interface* gModel = nullptr;
constexpr float kFrame = 1.0f / 60.0f;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    const char* env = std::getenv("SARNEVO_ASSETS");
    engine::Resources::SetRoot(env && *env ? env : SARNEVO_FUZZ_ASSETS);
    engine::RegisterGltfScene("brenvik", "Scenes/brenvik",
                              [](engine::Scene&) { sarnevo::AddHeadSceneComponents(); });
    engine::SceneManager::LoadScene("brenvik");
    engine::Engine::Frame(kFrame);
    gModel = engine::FindObjectOfType<sarnevo::Interface>();
    if (!gModel || !engine::Scene::active()->loadError().empty()) {
        std::fprintf(stderr, "fuzz_scene: the head scene did not load from %s\n",
                     engine::Resources::root().string().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Every input starts from the same view: mode and head survive a rebuild.
    gModel->SetGender(sarnevo::BG_Male);
    gModel->SetMode(sarnevo::BM_SolidHead);
    sarnevo::Interface::SetBefund(text, "", "");
    gModel->ShowBefund(0);
    for (int i = 0; i < 20 && gModel->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    engine::Engine::Frame(kFrame); // the marked labels are collected
    if (gModel->iLastStoppedAt && gModel->sLastStopReason.empty()) __builtin_trap();
    const auto check = sarnevo::CheckFindings(text);
    if (check.ok && gModel->iLastStoppedAt) {
        std::fprintf(stderr, "check says ok, the scene model stops at record %d: %s\n",
                     *gModel->iLastStoppedAt, gModel->sLastStopReason.c_str());
        __builtin_trap();
    }
    return 0;
}
