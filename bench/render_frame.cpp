// Frame cost of the renderer against a bare pass over the same vertex buffers (one trivial program,
// no state changes), at 1248 x 780 on the machine's GLES (llvmpipe here). Run it with all cores and
// with LP_NUM_THREADS=2.
#include "bench/render_scene.h"

#include "engine/core/Engine.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Programs.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Bare {
    unsigned program = 0;
    int uMVP = -1;
    struct Item {
        unsigned vao;
        int count;
        unsigned offset;
        engine::Matrix4x4 model;
    };
    std::vector<Item> items;
};

bool& Ready() {
    static bool r = false;
    return r;
}
Bare& bare() {
    static Bare b;
    return b;
}

void SetUp() {
    if (Ready()) return;
    std::string err;
    if (!engine::Headless::Open(1248, 780, 160, &err)) {
        std::fprintf(stderr, "headless: %s\n", err.c_str());
        std::exit(1);
    }
    sarnevo::bench::BuildHeadLikeScene();
    engine::Renderer::RenderScene();  // uploads everything
    glFinish();
    Bare& b = bare();
    b.program = engine::BuildProgram("#version 300 es\nlayout(location=0) in vec3 aPos; uniform mat4 uMVP;\n"
                                     "void main(){ gl_Position = uMVP * vec4(aPos, 1.0); }\n",
                                     "#version 300 es\nprecision mediump float; out vec4 c;\n"
                                     "void main(){ c = vec4(0.8, 0.7, 0.6, 1.0); }\n",
                                     &err);
    b.uMVP = glGetUniformLocation(b.program, "uMVP");
    for (engine::Component* c : engine::Scene::active()->allComponents()) {
        auto* r = dynamic_cast<engine::MeshRenderer*>(c);
        if (!r || !r->isActiveAndEnabled()) continue;
        auto* gm = dynamic_cast<engine::GpuMesh*>(r->GetComponent<engine::MeshFilter>()->mesh->gpu.get());
        const int n = std::min(static_cast<int>(gm->subMeshes.size()), r->materialCount());
        for (int i = 0; i < n; ++i)
            b.items.push_back({gm->vao, gm->subMeshes[static_cast<size_t>(i)].count, gm->subMeshes[static_cast<size_t>(i)].offsetBytes,
                               r->transform()->localToWorldMatrix()});
    }
    Ready() = true;
}

void BarePass() {
    const Bare& b = bare();
    auto* cam = engine::Camera::main();
    const engine::Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    glViewport(0, 0, 1248, 780);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(b.program);
    for (const auto& it : b.items) {
        const engine::Matrix4x4 mvp = vp * it.model;
        glUniformMatrix4fv(b.uMVP, 1, GL_FALSE, &mvp[0][0]);
        glBindVertexArray(it.vao);
        glDrawElements(GL_TRIANGLES, it.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(it.offset)));
    }
    glBindVertexArray(0);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Budget: ours / bare < 1.3 (medians of interleaved frames, so both see the same machine load).
void BM_HeadSceneVersusBarePass(benchmark::State& state) {
    SetUp();
    std::vector<double> ours, bareMs;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine::Renderer::RenderScene();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        BarePass();
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(Ms(t1 - t0));
        bareMs.push_back(Ms(t2 - t1));
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double o = median(ours), b = median(bareMs);
    state.counters["ours_ms"] = o;
    state.counters["bare_ms"] = b;
    state.counters["ratio"] = o / b;
    state.counters["triangles"] = static_cast<double>(engine::Renderer::lastFrame().triangles);
    state.counters["draws"] = engine::Renderer::lastFrame().drawCalls;
}
BENCHMARK(BM_HeadSceneVersusBarePass)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// Budget: under 1 ms of CPU for a frame's command submission (sorting, uniforms, GL calls), measured on
// the calling thread up to the point where the commands are handed over (no wait for the GPU).
void BM_HeadSceneSubmissionCpu(benchmark::State& state) {
    SetUp();
    std::vector<double> cpu;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        engine::Renderer::RenderScene();
        const double c1 = ThreadCpuMs();
        glFlush();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
        cpu.push_back(c1 - c0);
    }
    std::nth_element(cpu.begin(), cpu.begin() + static_cast<long>(cpu.size() / 2), cpu.end());
    state.counters["submit_cpu_ms"] = cpu[cpu.size() / 2];
    std::vector<double> bcpu;
    for (int i = 0; i < 20; ++i) {
        const double c0 = ThreadCpuMs();
        BarePass();
        const double c1 = ThreadCpuMs();
        glFinish();
        bcpu.push_back(c1 - c0);
    }
    std::nth_element(bcpu.begin(), bcpu.begin() + 10, bcpu.end());
    state.counters["bare_submit_cpu_ms"] = bcpu[10];
}
BENCHMARK(BM_HeadSceneSubmissionCpu)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

BENCHMARK_MAIN();
