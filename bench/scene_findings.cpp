// Applying findings to the generated head scene: the densest string with its rebuild, one plot, one
// crown, and the memory of many consecutive shows. Rendering is not part of any case.
#include "bench/Budget.h"
#include "bench/dense_findings.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"
#include "shell/GarbageCollector.h"
#include "viewer/HeadScene.h"
#include "viewer/TouchCameraController.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

sarnevo::Interface* Scene() {
    static sarnevo::Interface* itf = [] {
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        engine::RegisterGltfScene("brenvik", "Scenes/brenvik",
                                  [](engine::Scene&) { sarnevo::AddHeadSceneComponents(); });
        engine::SceneManager::LoadScene("brenvik");
        engine::Engine::Frame(1.0f / 60.0f);
        return engine::FindObjectOfType<sarnevo::Interface>();
    }();
    return itf;
}

using sarnevo::bench::DenseFindings;

sarnevo::Interface::PlotMatrix DenseGrid() {
    sarnevo::Interface::PlotMatrix m{};
    for (int i = 0; i < 256; ++i)
        m[i % 16][i / 16] = ((i + 4) % 5 == 0) ? 3 : 0;
    return m;
}

long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

// Budget: under 5 ms median for the rebuild and the whole string (288 records, 160 plots).
static void BM_ApplyDenseFindings(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    const std::string s = DenseFindings();
    for (auto _ : state) {
        itf->InitializeDenture();
        itf->ParseBefundDataString(s);
    }
    if (itf->iLastStoppedAt) state.SkipWithError("the dense string stopped early");
    sarnevo::bench::Budget(state, "ms", 5);
}
BENCHMARK(BM_ApplyDenseFindings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Budget: under 200 µs for one plot of the dense grid onto the top of a molar (repeated on one tooth).
static void BM_PlotTop(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    itf->InitializeDenture();
    const auto grid = DenseGrid();
    for (auto _ : state)
        itf->PlotTop("36", sarnevo::BP_Oben, 0, grid);
    sarnevo::bench::Budget(state, "us", 200);
}
BENCHMARK(BM_PlotTop)->Unit(benchmark::kMicrosecond);

// Budget: under 200 µs for the first plot on a tooth, which starts from the delivered texture and
// copies it (later plots on the same tooth take over the texture they replace).
static void BM_PlotTopFromDeliveredTexture(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    itf->InitializeDenture();
    const auto grid = DenseGrid();
    for (auto _ : state) {
        state.PauseTiming();
        itf->ShowObject("36", 0, sarnevo::BOI_GesunderZahn, sarnevo::BMI_Zahn, -1, -1, -1);
        state.ResumeTiming();
        itf->PlotTop("36", sarnevo::BP_Oben, 0, grid);
    }
    sarnevo::bench::Budget(state, "us", 200);
}
BENCHMARK(BM_PlotTopFromDeliveredTexture)->Unit(benchmark::kMicrosecond);

// Budget: under 20 µs for showing one crown in gold, coloured.
static void BM_ShowObjectCrown(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    itf->InitializeDenture();
    for (auto _ : state)
        itf->ShowObject("11", 0, sarnevo::BOI_Krone, sarnevo::BMI_Gold, 0.8f, 0.6f, 0.1f);
    sarnevo::bench::Budget(state, "us", 20);
}
BENCHMARK(BM_ShowObjectCrown)->Unit(benchmark::kMicrosecond);

// Budget: memory stays flat: the peak resident size after 1,000 shows of the dense string is that
// after 10 (reported in KiB).
static void BM_ConsecutiveShowsMemory(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    const std::string s = DenseFindings();
    for (auto _ : state) {
        long after10 = 0;
        for (int i = 1; i <= 1000; ++i) {
            itf->InitializeDenture();
            itf->ParseBefundDataString(s);
            engine::Engine::Frame(1.0f / 60.0f);
            if (i == 10) after10 = PeakRssKiB();
        }
        state.counters["peakRssKiB_after10"] = static_cast<double>(after10);
        state.counters["peakRssKiB_after1000"] = static_cast<double>(PeakRssKiB());
        state.counters["cachedResources"] = static_cast<double>(engine::Resources::cachedCount());
    }
}
BENCHMARK(BM_ConsecutiveShowsMemory)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
