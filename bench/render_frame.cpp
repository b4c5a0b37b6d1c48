// Frame cost of the renderer against a bare pass over the same vertex buffers (one trivial program,
// no state changes), at 1248 x 780 on the machine's GLES (llvmpipe here), for the head scene in its
// solid-head and transparent-head modes. Run it with all cores and with LP_NUM_THREADS=2.
#include "bench/BarePass.h"
#include "bench/Budget.h"
#include "bench/dense_findings.h"
#include "bench/render_scene.h"

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Programs.h"
#include "engine/render/Renderer.h"
#include "scene/Interface.h"
#include "shell/GarbageCollector.h"
#include "viewer/HeadScene.h"
#include "viewer/TouchCameraController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

sarnevo::bench::BarePass gBare;

void OpenOnce() {
    static bool open = false;
    if (open) return;
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        std::fprintf(stderr, "headless: %s\n", err.c_str());
        std::exit(1);
    }
    open = true;
}

// The head scene as the app composes it, showing an empty findings string in the given head mode.
// False when the generated scene is not there (the stand-in is used then).
bool LoadHeadScene(int mode, const std::string& findings = "") {
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        engine::RegisterGltfScene("bench-brenvik", "Scenes/brenvik",
                                  [](engine::Scene&) { sarnevo::AddHeadSceneComponents(); });
    }
    engine::SceneManager::LoadScene("bench-brenvik");
    engine::Engine::Frame(kFrame);
    auto* itf = engine::FindObjectOfType<sarnevo::Interface>();
    if (!itf) return false;
    sarnevo::Interface::SetBefund(findings, "", "");
    itf->ShowBefund(0);
    for (int i = 0; i < 30 && itf->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    itf->SetMode(mode);
    for (int i = 0; i < 90; ++i)
        engine::Engine::Frame(kFrame); // the camera settles
    return true;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// kHeadDense: the solid head showing the densest findings string (crowns, root fillings and plots on
// every tooth): many more draws, each with its own material copies and textures.
enum SceneKind { kHeadSolid = 0, kHeadTransparent = 1, kHeadDense = 2, kStandIn = 9 };

bool Prepare(benchmark::State& state, int kind) {
    OpenOnce();
    bool ok = true;
    if (kind == kStandIn)
        sarnevo::bench::BuildHeadLikeScene();
    else if (kind == kHeadDense)
        ok = LoadHeadScene(kHeadSolid, sarnevo::bench::DenseFindings());
    else
        ok = LoadHeadScene(kind);
    if (!ok) {
        state.SkipWithError("the generated head scene is missing (build the assets)");
        return false;
    }
    engine::Renderer::RenderScene(); // uploads everything
    glFinish();
    gBare.Collect();
    return true;
}

// Budget: ours / bare < 1.3 (medians of interleaved frames, so that both see the same machine load).
void BM_FrameVersusBarePass(benchmark::State& state) {
    if (!Prepare(state, static_cast<int>(state.range(0)))) return;
    std::vector<double> ours, bareMs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::Renderer::RenderScene();
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        gBare.Draw(1248, 780);
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(Ms(t1 - t0));
        bareMs.push_back(Ms(t2 - t1));
    }
    const double o = Median(ours), b = Median(bareMs);
    state.counters["ours_ms"] = o;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = o / b;
    state.counters["triangles"] = static_cast<double>(engine::Renderer::lastFrame().triangles);
    state.counters["draws"] = engine::Renderer::lastFrame().drawCalls;
    state.counters["cameras"] = engine::Renderer::lastFrame().cameras;
    sarnevo::bench::Budget(state, "ratio", 1.3);
}
BENCHMARK(BM_FrameVersusBarePass)
    ->Arg(kHeadSolid)
    ->Arg(kHeadTransparent)
    ->Arg(kHeadDense)
    ->Arg(kStandIn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

// Budget: under 1 ms of CPU for a frame's command submission (culling, sorting, uniforms, state and
// draw calls), without the driver's per-vertex work. For comparison, the same with the draw calls
// (llvmpipe transforms and bins every triangle on this thread inside them) and the bare pass's.
void BM_SubmissionCpu(benchmark::State& state) {
    if (!Prepare(state, static_cast<int>(state.range(0)))) return;
    std::vector<double> ours, withDriver, bareCpu;
    for (auto _ : state) {
        engine::Renderer::SetDrawCallsEnabled(false);
        double c0 = ThreadCpuMs();
        engine::Renderer::RenderScene();
        ours.push_back(ThreadCpuMs() - c0);
        engine::Renderer::SetDrawCallsEnabled(true);
        state.PauseTiming();
        glFinish();
        c0 = ThreadCpuMs();
        engine::Renderer::RenderScene();
        withDriver.push_back(ThreadCpuMs() - c0);
        glFinish();
        c0 = ThreadCpuMs();
        gBare.Draw(1248, 780);
        bareCpu.push_back(ThreadCpuMs() - c0);
        glFinish();
        state.ResumeTiming();
    }
    state.counters["submit_cpu_ms"] = Median(ours);
    state.counters["with_driver_cpu_ms"] = Median(withDriver);
    state.counters["bare_with_driver_cpu_ms"] = Median(bareCpu);
    sarnevo::bench::Budget(state, "submit_cpu_ms", 1);
}
BENCHMARK(BM_SubmissionCpu)
    ->Arg(kHeadSolid)
    ->Arg(kHeadTransparent)
    ->Arg(kHeadDense)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

} // namespace

BENCHMARK_MAIN();
