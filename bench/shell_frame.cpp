// The main screen's frame: the page frame (scroll area, banner strip, header, toolbar) drawn by the
// main screen in one Layout and one Repaint pass, as in every frame without input, on a 2560 x 1600
// tablet showing the 1248 x 780 canvas; heap allocations per frame are counted (none in steady state).
// And the cold start: process start to the first drawn home frame of the release app, headless.
#include "app/Screens.h"
#include "bench/Budget.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIPasses.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "shell/AppSkin.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/KalteroAd.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

void SetUpMainScreen(int page) {
    static bool once = false;
    if (!once) {
        once = true;
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        engine::PlayerPrefs::SetPath(std::filesystem::temp_directory_path() / "sarnevo-bench-prefs.json");
        engine::GUI::Install();
    }
    engine::Screen::SetMetrics(2560, 1600, 320);
    sarnevo::KalteroAd::bOffered = true; // the banner strip, not its window
    engine::SceneManager::CreateEmptyScene("bench");
    sarnevo::AddMainScreen(engine::GameObject::Create("MainCamera"), nullptr);
    engine::Engine::Frame(1.0f / 60); // start: language, pages, toolbar
    sarnevo::Global::bShowKalteroAd = true;
    sarnevo::Global::toolbarInt = page;
    for (int i = 0; i < 3; ++i)
        engine::Engine::Frame(1.0f / 60);
}

void Passes() {
    engine::GUIPasses::RunPass(engine::EventType::Layout);
    engine::GUIPasses::RunPass(engine::EventType::Repaint);
}

// Budget: under 0.3 ms and no allocation per frame.
void BM_PageFrameWithToolbarAndBanner(benchmark::State& state) {
    SetUpMainScreen(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i)
        Passes();
    const long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        Passes();
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
    engine::SceneManager::UnloadAll();
    sarnevo::bench::Budget(state, "us", 300);
    sarnevo::bench::Budget(state, "allocs", 0);
}
// 3: the information page (name, version, contact block, the privacy button) in its frame.
BENCHMARK(BM_PageFrameWithToolbarAndBanner)->Arg(3)->ArgName("page")->Unit(benchmark::kMicrosecond);

// Budget: under 0.5 s from process start to the first drawn home frame (release build, 1248 x 780).
void BM_ColdStart(benchmark::State& state) {
    const std::string app = std::filesystem::path(SARNEVO_BENCH_ASSETS).parent_path() / "bin" / "sarnevo";
    const std::string prefs = (std::filesystem::temp_directory_path() / "sarnevo-bench-cold.json").string();
    // Frame 1 is the asset scene, frame 2 the gallery scene's first drawn page.
    const std::string cmd =
        "'" + app + "' --headless --size 1248x780 --frames 2 --prefs '" + prefs + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("the app did not start");
            break;
        }
    }
    sarnevo::bench::Budget(state, "ms", 500);
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
