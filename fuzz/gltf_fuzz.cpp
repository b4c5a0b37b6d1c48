// libFuzzer target: any bytes as a glTF scene file. A load either succeeds or names what is wrong;
// the scene stays usable either way.
#include "engine/assets/GltfLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    engine::Scene& scene = engine::SceneManager::CreateEmptyScene("fuzz");
    const auto r = engine::LoadGltfFromMemory(std::span<const uint8_t>(data, size), "fuzz.glb", scene);
    if (!r.ok() && r.error.empty()) __builtin_trap();
    engine::SceneManager::UnloadAll();
    return 0;
}
