// Loading the generated head scene and the per-change costs of its morphs.
#include "bench/Budget.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

bool LoadHead() {
    Scene& s = SceneManager::CreateEmptyScene("brenvik");
    auto file = Resources::Locate("Scenes/brenvik", {".glb"});
    return file && LoadGltfScene(*file, s).ok();
}

// Budget: 600 ms. The first 3D switch of the app waits for this behind the busy indicator.
void BM_LoadHeadScene(benchmark::State& state) {
    Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    for (auto _ : state) {
        if (!LoadHead()) {
            state.SkipWithError("the head scene did not load");
            return;
        }
        state.PauseTiming();
        SceneManager::UnloadAll();
        Resources::Clear();
        state.ResumeTiming();
    }
    sarnevo::bench::Budget(state, "ms", 600);
}
BENCHMARK(BM_LoadHeadScene)->Unit(benchmark::kMillisecond);

// Budget: 2 ms. One mouth change recomputes the head once.
void BM_MouthMorph(benchmark::State& state) {
    Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    if (!LoadHead()) {
        state.SkipWithError("the head scene did not load");
        return;
    }
    GameObject* head = GameObject::Find("woman_head");
    auto* morph = head->GetComponent<MorphComponent>();
    auto* up = head->GetComponent<MorphUpdater>();
    float v = 0;
    for (auto _ : state) {
        v = v > 90 ? 0 : v + 10;
        morph->SetPercent("Mouth", v);
        up->Recompute();
    }
    SceneManager::UnloadAll();
    sarnevo::bench::Budget(state, "us", 2000);
}
BENCHMARK(BM_MouthMorph)->Unit(benchmark::kMicrosecond);

// Budget: 1 ms. The 3D screen sets all 16 channels of a gum in one frame, then it is recomputed once.
void BM_GumRecession(benchmark::State& state) {
    Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    if (!LoadHead()) {
        state.SkipWithError("the head scene did not load");
        return;
    }
    GameObject* gum = GameObject::Find("UpperGum_");
    auto* morph = gum->GetComponent<MorphComponent>();
    auto* up = gum->GetComponent<MorphUpdater>();
    float v = 0;
    for (auto _ : state) {
        v = v > 90 ? 0 : v + 10;
        for (auto& c : morph->channels())
            morph->SetPercent(c.name, v);
        up->Recompute();
    }
    SceneManager::UnloadAll();
    sarnevo::bench::Budget(state, "us", 1000);
}
BENCHMARK(BM_GumRecession)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
