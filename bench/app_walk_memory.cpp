// Memory of the app over a walk as a user takes it, headless at 1248 x 780 with every frame finished:
// every toolbar page, then 20 galleries, each opened, its pictures swiped through and its first 3D
// view shown and left, twice over. Resident memory is read after every frame; the figures are the peak
// and how much the second lap adds to the first (a walk that repeats itself must not grow).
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
#include "gallery/Data.h"
#include "scene/Interface.h"
#include "shell/AppSkin.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "viewer/DentureControl.h"
#include "viewer/HeadScene.h"
#include "viewer/TransferParams.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    int frames = 0;
    int views3d = 0; // 3D views shown with the scene model in place
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Frame(kFrame);
            ++frames;
            peakMb = std::max(peakMb, ResidentMb());
        }
    }
};

sarnevo::Gui* MainScreen() {
    return engine::FindObjectOfType<sarnevo::Gui>();
}

// One lap: the pages, then the galleries with their pictures and 3D views.
void Lap(Walk& w) {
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

// Budget: under 600 MB resident at the peak, and a second lap that adds under 5 % to the first's peak.
void BM_WalkPeakMemory(benchmark::State& state) {
    engine::Log::SetEcho(false);
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    engine::Application::SetNumberFormat({",", "."});
    engine::GUI::Install();
    engine::RegisterGltfScene("bench-walk-brenvik", "Scenes/brenvik", [](engine::Scene&) {
        sarnevo::AddHeadSceneScreens(sarnevo::AddHeadSceneComponents());
    });
    sarnevo::Global::LvlHead = "bench-walk-brenvik";
    for (auto _ : state) {
        engine::SceneManager::CreateEmptyScene("bench-walk-gallery");
        sarnevo::AddMainScreen(engine::GameObject::Create("MainCamera"), nullptr);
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
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
}
BENCHMARK(BM_WalkPeakMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
