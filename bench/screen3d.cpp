// The 3D screen as the app runs it (head scene with the main screen and the 3D screen's controller),
// headless at 1248 x 780: the hand-over latency, the steady frame with the controls drawn against a
// bare pass over the same buffers, and the touch camera's work per frame.
#include "app/Screens.h"
#include "bench/BarePass.h"
#include "bench/Budget.h"
#include "bench/dense_findings.h"

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Input.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Programs.h"
#include "engine/render/Renderer.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"
#include "shell/AppSkin.h"
#include "shell/Global.h"
#include "viewer/DentureControl.h"
#include "viewer/HeadScene.h"
#include "viewer/TouchCameraController.h"
#include "viewer/TransferParams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScene = "bench-brenvik-screens";

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void OpenOnce() {
    static bool open = false;
    if (open) return;
    engine::Log::SetEcho(false);
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        std::fprintf(stderr, "headless: %s\n", err.c_str());
        std::exit(1);
    }
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    engine::GUI::Install();
    engine::RegisterGltfScene(kScene, "Scenes/brenvik", [](engine::Scene&) {
        sarnevo::AddHeadSceneScreens(sarnevo::AddHeadSceneComponents());
    });
    sarnevo::Global::LvlHead = kScene; // Load3DHead loads this scene
    open = true;
}

sarnevo::Interface* Itf() {
    return engine::FindObjectOfType<sarnevo::Interface>();
}

void HandOver(const std::string& findings) {
    sarnevo::TransferParams::Clear();
    sarnevo::TransferParams::param1 = "6|0||" + findings;
    sarnevo::TransferParams::paramWindowTitle = "Befund";
    sarnevo::Global::Load3DHead(engine::FindObjectOfType<sarnevo::DentureControl>());
}

// What a hand-over took, counted from the call (the end of the button's frame) in frames rendered and
// finished. shown: the first frame whose picture is the final one, with the findings applied and the
// busy indicator off — what the user waits for. settled: the frame after which no routine of the
// scene model runs any more (the mouth's morph routine ends a frame after the findings, unseen).
struct HandOverFrames {
    int shown = -1, settled = -1;
    double shownMs = 0; // from t0 to the end of the shown frame
};
HandOverFrames FramesUntilShown(Clock::time_point t0, int limit = 60) {
    struct Seen {
        uint64_t digest;
        bool applied;
        double ms;
    };
    std::vector<Seen> seen;
    for (int n = 1; n <= limit; ++n) {
        engine::Engine::Frame(kFrame);
        glFinish();
        sarnevo::Interface* itf = Itf();
        bool busy = false;
        if (auto* w = engine::GameObject::Find("warten"))
            if (auto* o = w->GetComponent<engine::OverlayImage>()) busy = o->enabled;
        const bool applied = itf && !busy && !sarnevo::Interface::bNewBefund;
        seen.push_back({engine::Renderer::lastFrameDigest(), applied, Ms(Clock::now() - t0)});
        if (!applied || itf->runningRoutines() != 0) continue;
        HandOverFrames r;
        r.settled = n;
        // Back from the settled frame over the frames that drew the same picture, findings applied.
        size_t k = seen.size() - 1;
        while (k > 0 && seen[k - 1].applied && seen[k - 1].digest == seen.back().digest)
            --k;
        r.shown = static_cast<int>(k) + 1;
        r.shownMs = seen[k].ms;
        return r;
    }
    return {};
}

// The head scene with the screens, in 3D, showing the dense string and settled.
bool LoadedIn3D() {
    OpenOnce();
    if (!sarnevo::Global::bIn3DScene || !Itf()) {
        sarnevo::Global::bIn3DScene = false;
        HandOver("");
        if (FramesUntilShown(Clock::now(), 120).settled < 0) return false;
    }
    return Itf() != nullptr;
}

// Budget: at most 4 frames and under 100 ms from the release of the 3D button to the first frame that
// shows the densest findings applied and the busy indicator gone, with the head scene already loaded.
void BM_HandOverLoadedScene(benchmark::State& state) {
    if (!LoadedIn3D()) {
        state.SkipWithError("the generated head scene is missing (build the assets)");
        return;
    }
    const std::string dense = sarnevo::bench::DenseFindings();
    std::vector<double> ms;
    int frames = 0, settled = 0;
    for (auto _ : state) {
        HandOver("");
        FramesUntilShown(Clock::now());
        const auto t0 = Clock::now();
        HandOver(dense);
        const HandOverFrames f = FramesUntilShown(t0);
        frames = std::max(frames, f.shown);
        settled = std::max(settled, f.settled);
        ms.push_back(f.shownMs);
    }
    state.counters["frames_max"] = frames;
    state.counters["frames_to_settle"] = settled;
    state.counters["median_ms"] = Median(ms);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    sarnevo::bench::Budget(state, "ms", 100);
    sarnevo::bench::Budget(state, "frames", 4);
}
BENCHMARK(BM_HandOverLoadedScene)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The gallery scene as the app starts it: the main screen with its pages on a camera that clears to
// their background. What its pages load and make (the toolbar's pictures, the link to the practice)
// is there before the 3D button, as in the app.
void Enter2DScene() {
    engine::SceneManager::CreateEmptyScene("bench-gallery");
    auto* cam = engine::GameObject::Create("MainCamera");
    cam->SetTag("MainCamera");
    auto* c = cam->AddComponent<engine::Camera>();
    c->backgroundColor = sarnevo::Global::bgColorGallery;
    c->cullingMask = 0;
    sarnevo::AddMainScreen(cam, nullptr);
}

// The head scene loaded for the first time (from the gallery scene). Arg 0: its file read on the
// spot, as a platform without threads does; budget under 600 ms. Arg 1: as the app does while the
// first page shows — read ahead, the programs warmed, the meshes and textures uploaded; budget under
// 150 ms and at most 3 frames. Arg 2: read ahead only, to see what the rest saves (first_ms: run each
// case alone in its own process).
void BM_HandOverFirstLoad(benchmark::State& state) {
    OpenOnce();
    const bool readAhead = state.range(0) >= 1, warmUp = state.range(0) == 1;
    const std::string dense = sarnevo::bench::DenseFindings();
    std::vector<double> ms;
    int frames = 0, settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Enter2DScene();
        engine::Resources::UnloadUnusedAssets();
        sarnevo::Global::bIn3DScene = false;
        sarnevo::Global::b3dMode = false;
        engine::Engine::Frame(kFrame);
        if (readAhead) {
            // What the app does after its first page is drawn, while the user looks at it.
            sarnevo::ReadHeadSceneAhead("Scenes/brenvik");
            if (warmUp) engine::Renderer::WarmUp();
            engine::FinishPreloads();
            if (warmUp)
                while (engine::UploadPreloaded("Scenes/brenvik", 4.0))
                    engine::Engine::Frame(kFrame);
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        HandOver(dense);
        const HandOverFrames f = FramesUntilShown(t0, 240);
        frames = std::max(frames, f.shown);
        settled = std::max(settled, f.settled);
        ms.push_back(f.shownMs);
    }
    state.counters["frames_max"] = frames;
    state.counters["frames_to_settle"] = settled;
    state.counters["median_ms"] = Median(ms);
    // The first time in the process: the only one in which the programs' code is still to be made
    // (run this case alone to see it).
    if (!ms.empty()) state.counters["first_ms"] = ms.front();
    sarnevo::bench::Budget(state, "ms", readAhead ? 150 : 600);
    if (readAhead) sarnevo::bench::Budget(state, "frames", 3);
    if (!Itf()) state.SkipWithError("the generated head scene is missing (build the assets)");
}

// --- steady frame against a bare pass ----------------------------------------------------------

sarnevo::bench::BarePass gBare;

// The head scene in the benchmark's case — arg: the head mode (0-3), or 4: the solid head with the
// densest findings string — after the camera and morphs have settled. False (and skipped) without it.
bool SettledInMode(benchmark::State& state) {
    if (!LoadedIn3D()) {
        state.SkipWithError("the generated head scene is missing (build the assets)");
        return false;
    }
    const int arg = static_cast<int>(state.range(0));
    HandOver(arg == 4 ? sarnevo::bench::DenseFindings() : "");
    FramesUntilShown(Clock::now());
    Itf()->SetMode(arg == 4 ? sarnevo::BM_SolidHead : arg);
    for (int i = 0; i < 60; ++i)
        engine::Engine::Frame(kFrame);
    return true;
}

// Arg: the head mode (0-3), or 4: the solid head with the densest findings string.
// Budget: a whole frame of the 3D screen (per-frame steps, touch camera, the GUI passes of the
// controls, rendering) / bare pass <= 1.3 (medians of interleaved frames).
void BM_Screen3dFrameVersusBare(benchmark::State& state) {
    if (!SettledInMode(state)) return;
    glFinish();
    gBare.Collect();
    std::vector<double> ours, bare, render;
    double draws = 0, guiBatches = 0, triangles = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine::Engine::Frame(kFrame);
        glFinish();
        const auto t1 = Clock::now();
        draws = engine::Renderer::lastFrame().drawCalls;
        triangles = static_cast<double>(engine::Renderer::lastFrame().triangles);
        guiBatches = engine::Renderer::lastFrame().guiBatches;
        gBare.Draw(1248, 780);
        glFinish();
        const auto t2 = Clock::now();
        // For the report: the renderer's share of the frame (the scene alone, without the GUI).
        engine::Renderer::RenderScene();
        glFinish();
        const auto t3 = Clock::now();
        ours.push_back(Ms(t1 - t0));
        bare.push_back(Ms(t2 - t1));
        render.push_back(Ms(t3 - t2));
    }
    const double o = Median(ours), b = Median(bare);
    state.counters["scene_only_ms"] = Median(render);
    state.counters["ours_ms"] = o;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = o / b;
    state.counters["draws"] = draws;
    state.counters["gui_batches"] = guiBatches;
    state.counters["triangles"] = triangles;
    state.counters["bare_draws"] = static_cast<double>(gBare.draws());
}
BENCHMARK(BM_Screen3dFrameVersusBare)
    ->DenseRange(0, 4)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same while a finger turns the head: every frame sees the scene from a new place, so what the
// renderer chose for a still view cannot be kept (see-through heads are ordered anew each frame).
// Arg: the head mode (0-3), or 4 as above. No budget of its own: it shows what a turning view costs
// beside the still one.
void BM_Screen3dOrbitVersusBare(benchmark::State& state) {
    if (!SettledInMode(state)) return;
    engine::Input::Reset();
    engine::Vector2 finger(500, 390);
    engine::Input::QueueTouch(0, engine::TouchPhase::Began, finger);
    for (int i = 0; i < 5; ++i) { // past the reaction threshold
        finger.x += 6;
        engine::Input::QueueTouch(0, engine::TouchPhase::Moved, finger);
        engine::Engine::Frame(kFrame);
    }
    glFinish();
    std::vector<double> ours, bare;
    for (auto _ : state) {
        finger.x += 3; // about a degree a frame
        engine::Input::QueueTouch(0, engine::TouchPhase::Moved, finger);
        const auto t0 = Clock::now();
        engine::Engine::Frame(kFrame);
        glFinish();
        const auto t1 = Clock::now();
        gBare.Collect(); // this frame's view
        const auto t2 = Clock::now();
        gBare.Draw(1248, 780);
        glFinish();
        const auto t3 = Clock::now();
        ours.push_back(Ms(t1 - t0));
        bare.push_back(Ms(t3 - t2));
    }
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, finger);
    engine::Engine::Frame(kFrame);
    engine::Input::Reset();
    const double o = Median(ours), b = Median(bare);
    state.counters["ours_ms"] = o;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = o / b;
}
BENCHMARK(BM_Screen3dOrbitVersusBare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- the touch camera's work --------------------------------------------------------------------

// Arg: 1, 2 or 3 fingers moving, or 0: a flick coasting.
// Budget: under 50 µs for the touch camera's step of one frame.
void BM_GestureStep(benchmark::State& state) {
    if (!LoadedIn3D()) {
        state.SkipWithError("the generated head scene is missing (build the assets)");
        return;
    }
    auto* tc = Itf()->tcCameraController;
    const int fingers = static_cast<int>(state.range(0));
    engine::Input::Reset();
    tc->bThreeFingerGestureMode = false;
    tc->bSettingFocus = false;
    const engine::Vector2 c(624, 390);
    for (int f = 0; f < std::max(fingers, 1); ++f)
        engine::Input::QueueTouch(f, engine::TouchPhase::Began,
                                  c + engine::Vector2(40.0f * static_cast<float>(f), 0));
    engine::Input::BeginFrame();
    tc->LateUpdate();
    float step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step += 1;
        const float s = std::fmod(step, 60.0f);
        if (fingers == 0) {
            engine::Input::Reset();
            tc->vLastDeltaVelocity = engine::Vector2(30, 10);
        } else {
            for (int f = 0; f < fingers; ++f)
                engine::Input::QueueTouch(f, engine::TouchPhase::Moved,
                                          c + engine::Vector2((40.0f + s) * static_cast<float>(f) + s, s));
        }
        engine::Input::BeginFrame();
        state.ResumeTiming();
        tc->LateUpdate();
    }
    engine::Input::Reset();
}
BENCHMARK(BM_GestureStep)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Registered last: it unloads and reloads the head scene five times, and after that this software
// rasteriser draws the scene's textures more slowly (see-through frame about 1.1 x the bare pass
// before, 1.3-1.4 after, with the same draws and no uploads), which would colour the frames above.
BENCHMARK(BM_HandOverFirstLoad)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
