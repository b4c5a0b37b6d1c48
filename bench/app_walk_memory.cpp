// Memory of the app over a walk as a user takes it, headless at 1248 x 780 with every frame finished:
// every toolbar page, then 20 galleries, each opened, its pictures swiped through and its first 3D
// view shown and left, twice over. Resident memory is read after every frame; the figures are the peak
// and how much the second lap adds to the first (a walk that repeats itself must not grow).
//
// The soak: with SARNEVO_BENCH_SOAK_FRAMES=N (20000, say) the case BM_SoakMemory is there too, which
// repeats the lap until N frames have run and reports the peak, each lap's peak and how the last laps
// compare with the first. It takes minutes, so the brief run of every benchmark leaves it out.
#include "app/Screens.h"
#include "bench/Budget.h"

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/Headless.h"
#include "scene/Interface.h"
#include "shell/AppSkin.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "viewer/DentureControl.h"
#include "viewer/HeadScene.h"
#include "viewer/TransferParams.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGalleries = 20;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Walk {
    double peakMb = 0;
    double lapPeakMb = 0; // since the lap began
    int frames = 0;
    int views3d = 0; // 3D views shown with the scene model in place
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Frame(kFrame);
            ++frames;
            const double mb = ResidentMb();
            peakMb = std::max(peakMb, mb);
            lapPeakMb = std::max(lapPeakMb, mb);
        }
    }
};

sarnevo::Gui* MainScreen() {
    return engine::FindObjectOfType<sarnevo::Gui>();
}

// One lap: the pages, then the galleries with their pictures and 3D views.
void Lap(Walk& w) {
    w.lapPeakMb = 0;
    for (int page = 0; page < 5; ++page) {
        sarnevo::Global::toolbarInt = page;
        w.Frames(20);
    }
    sarnevo::Global::toolbarInt = 0;
    const sarnevo::Data& data = sarnevo::Global::data();
    int galleries = 0;
    for (const auto& [catKey, cat] : data.cat) {
        for (const auto& [galKey, gal] : cat.Galleries) {
            if (galleries == kGalleries) return;
            ++galleries;
            if (sarnevo::Gui* gui = MainScreen()) gui->OpenGallery(galKey, gal.Text);
            w.Frames(30);
            // The gallery's pictures one after the other, as swipes do, and the first one with a 3D view.
            const sarnevo::Img* with3d = nullptr;
            for (const auto& [imgKey, img] : data.img) {
                if (img.ParentKey() != galKey) continue;
                if (!with3d && img.Param3D) with3d = &img;
            }
            if (with3d) {
                sarnevo::TransferParams::HandOver h;
                h.findings = "6|0||" + *with3d->Param3D;
                h.title = gal.Text;
                sarnevo::TransferParams::HandOverTo3D(h, engine::FindObjectOfType<sarnevo::DentureControl>());
                w.Frames(40);
                if (sarnevo::Global::b3dMode && engine::FindObjectOfType<sarnevo::Interface>()) ++w.views3d;
                sarnevo::Global::SetOff3DMode();
                w.Frames(10);
            }
            sarnevo::Gui::bImageView = false;
            w.Frames(10);
        }
    }
}

bool OpenApp(benchmark::State& state) {
    engine::Log::SetEcho(false);
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    engine::Application::SetNumberFormat({",", "."});
    engine::GUI::Install();
    engine::RegisterGltfScene("bench-walk-brenvik", "Scenes/brenvik", [](engine::Scene&) {
        sarnevo::AddHeadSceneScreens(sarnevo::AddHeadSceneComponents());
    });
    sarnevo::Global::LvlHead = "bench-walk-brenvik";
    sarnevo::Global::bIn3DScene = false;
    sarnevo::Global::b3dMode = false;
    engine::SceneManager::CreateEmptyScene("bench-walk-gallery");
    sarnevo::AddMainScreen(engine::GameObject::Create("MainCamera"), nullptr);
    return true;
}

void CloseApp() {
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
}

// Budget: under 600 MB resident at the peak, and a second lap that adds under 5 % to the first's peak.
void BM_WalkPeakMemory(benchmark::State& state) {
    if (!OpenApp(state)) return;
    for (auto _ : state) {
        Walk w;
        w.Frames(5);
        Lap(w);
        const double firstLap = w.peakMb;
        Lap(w);
        state.counters["peak_rss_mb"] = w.peakMb;
        state.counters["second_lap_growth_pct"] = 100.0 * (w.peakMb - firstLap) / firstLap;
        state.counters["frames"] = w.frames;
        state.counters["views_3d"] = w.views3d;
    }
    sarnevo::bench::Budget(state, "peak_rss_mb", 600);
    sarnevo::bench::Budget(state, "second_lap_growth_pct", 5);
    CloseApp();
}
BENCHMARK(BM_WalkPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Budget: under 600 MB resident at the peak over the whole soak, and flat: the peak of the last laps
// (the last quarter of them) under 5 % above the first lap's. Each lap's peak goes to stderr.
void BM_SoakMemory(benchmark::State& state, int frames) {
    if (!OpenApp(state)) return;
    for (auto _ : state) {
        Walk w;
        w.Frames(5);
        std::vector<double> laps;
        while (w.frames < frames) {
            Lap(w);
            laps.push_back(w.lapPeakMb);
            // The heap's own count beside the resident size: growth in the one but not the other is
            // the allocator holding freed memory, not the app holding objects.
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(
                stderr,
                "soak: lap %zu, %d frames, lap peak %.0f MB, resident now %.0f MB, heap in use %.1f MB\n",
                laps.size(), w.frames, w.lapPeakMb, ResidentMb(),
                static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
        }
        const size_t lastQuarter = std::max<size_t>(1, laps.size() / 4);
        const double lastPeak = *std::max_element(laps.end() - static_cast<long>(lastQuarter), laps.end());
        state.counters["peak_rss_mb"] = w.peakMb;
        state.counters["first_lap_peak_mb"] = laps.front();
        state.counters["last_laps_peak_mb"] = lastPeak;
        state.counters["last_vs_first_lap_pct"] = 100.0 * (lastPeak - laps.front()) / laps.front();
        state.counters["laps"] = static_cast<double>(laps.size());
        state.counters["frames"] = w.frames;
        state.counters["views_3d"] = w.views3d;
    }
    sarnevo::bench::Budget(state, "peak_rss_mb", 600);
    sarnevo::bench::Budget(state, "last_vs_first_lap_pct", 5);
    CloseApp();
}

// Registered only when asked for (see the top of the file).
const bool kSoakRegistered = [] {
    const char* n = std::getenv("SARNEVO_BENCH_SOAK_FRAMES");
    const int frames = n ? std::atoi(n) : 0;
    if (frames > 0)
        benchmark::RegisterBenchmark("BM_SoakMemory", BM_SoakMemory, frames)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    return frames > 0;
}();

} // namespace

BENCHMARK_MAIN();
