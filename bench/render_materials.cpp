// 10,000 material copies put into a renderer and released again, as the scene model does on every
// change of a look (some with a painted texture of their own): GPU objects and resident memory must
// end where they started.
#include "bench/Budget.h"
#include "bench/render_scene.h"

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return -1;
}

void Cycle(engine::MeshRenderer& r, const std::shared_ptr<engine::Material>& library, int copies) {
    for (int i = 0; i < copies; ++i) {
        auto copy = engine::Material::Copy(*library);
        copy->color = {1, static_cast<float>(i % 7) / 7.0f, 0.5f, 1};
        if (i % 4 == 0) {
            // A surface plot paints a texture of its own.
            auto tex = std::make_shared<engine::Texture2D>(64, 64, true);
            tex->Fill({static_cast<uint8_t>(i), 90, 90, 255});
            tex->Apply();
            copy->mainTexture = tex;
        }
        r.SetMaterials({copy});
        if (i % 50 == 0) engine::Renderer::RenderScene();
    }
    r.SetSharedMaterials({library});
    engine::Renderer::RenderScene();
    engine::Resources::UnloadUnusedAssets();
}

// Budget: GPU textures and texture bytes after == before; resident memory after within 2 MB of before
// (a warm-up round first, so that allocator pools are already sized).
void BM_TenThousandMaterialCopies(benchmark::State& state) {
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The generated head scene when it is there, else the stand-in.
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    auto file = engine::Resources::Locate("Scenes/brenvik", {".glb"});
    engine::Scene& scene = engine::SceneManager::CreateEmptyScene("bench-materials");
    const bool head = file && engine::LoadGltfScene(*file, scene).ok();
    if (!head) sarnevo::bench::BuildHeadLikeScene();
    state.SetLabel(head ? "head scene" : "stand-in scene");
    auto* tooth = engine::GameObject::Find("11_Master");
    if (!tooth || !tooth->GetComponent<engine::MeshRenderer>()) {
        state.SkipWithError("no tooth 11 to put materials on");
        return;
    }
    auto* r = tooth->GetComponent<engine::MeshRenderer>();
    auto library = r->sharedMaterial();
    engine::Renderer::RenderScene();
    Cycle(*r, library, 500); // warm-up
    const engine::GpuStats gpuBefore = engine::Renderer::gpuStats();
    const long rssBefore = StatusKb("VmRSS:"), peakBefore = StatusKb("VmHWM:");
    for (auto _ : state)
        Cycle(*r, library, 10'000);
    const engine::GpuStats gpuAfter = engine::Renderer::gpuStats();
    const long rssAfter = StatusKb("VmRSS:"), peakAfter = StatusKb("VmHWM:");
    state.counters["gpu_textures_before"] = gpuBefore.textures;
    state.counters["gpu_textures_after"] = gpuAfter.textures;
    state.counters["gpu_tex_MB_before"] = static_cast<double>(gpuBefore.textureBytes) / 1e6;
    state.counters["gpu_tex_MB_after"] = static_cast<double>(gpuAfter.textureBytes) / 1e6;
    state.counters["rss_MB_before"] = static_cast<double>(rssBefore) / 1024;
    state.counters["rss_MB_after"] = static_cast<double>(rssAfter) / 1024;
    state.counters["peak_rss_MB_before"] = static_cast<double>(peakBefore) / 1024;
    state.counters["peak_rss_MB_after"] = static_cast<double>(peakAfter) / 1024;
    if (gpuAfter.textures != gpuBefore.textures || gpuAfter.textureBytes != gpuBefore.textureBytes)
        state.SkipWithError("GPU textures leaked");
    else if (rssAfter - rssBefore > 2048)
        state.SkipWithError("resident memory grew by more than 2 MB");
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
    sarnevo::bench::Budget(state, "rss_growth_MB", 2);
}
BENCHMARK(BM_TenThousandMaterialCopies)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
