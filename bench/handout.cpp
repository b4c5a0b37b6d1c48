// The patient handout as the 3D screen makes it: a patient with three plans on the generated head scene,
// rendered at print resolution and written as PDF and PNG, while the screen's own frames go on.
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/Headless.h"
#include "scene/Interface.h"
#include "viewer/HandoutMaker.h"
#include "viewer/HeadScene.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

sarnevo::Interface* Scene() {
    static sarnevo::Interface* itf = [] {
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        if (!engine::Headless::Open(1248, 780, 160)) return static_cast<sarnevo::Interface*>(nullptr);
        engine::RegisterGltfScene("brenvik", "Scenes/brenvik",
                                  [](engine::Scene&) { sarnevo::AddHeadSceneComponents(); });
        engine::SceneManager::LoadScene("brenvik");
        engine::Engine::Frame(1.0f / 60.0f);
        return engine::FindObjectOfType<sarnevo::Interface>();
    }();
    return itf;
}

// A plan touching every tooth: caries plots on the molars today, fillings in the standard plan, crowns
// in the alternative.
std::string Plan(int kind) {
    std::string s = "6|0||";
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p) {
            const std::string t = std::to_string(q) + std::to_string(p);
            if (kind == 0 && p >= 6) {
                s += "4|" + t + "|111|0";
                for (int i = 4; i < 260; ++i)
                    s += (i % 7 == 0) ? "|3" : "|0";
                s += "||";
            } else if (kind <= 1) {
                s += "14|" + t + "|0|1|0|-1|-1|-1||";
            } else {
                s += "14|" + t + "|0|3|0|-1|-1|-1||14|" + t + "|0|4|9|-1|-1|-1||";
            }
        }
    return s;
}

} // namespace

// Budget: under 1.5 s from the press to both files written, and no frame of the screen over 100 ms
// while it is made (max_frame_ms beside max_frame_budget_ms). frames: how many frames it spans (at
// 60 Hz, frames / 60 s more).
static void BM_HandoutPatientThreePlans(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    if (!itf) {
        state.SkipWithError("no head scene or no headless rendering");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sarnevo-bench-handout";
    std::filesystem::create_directories(dir);
    sarnevo::Interface::SetBefund(Plan(0), Plan(1), Plan(2));
    itf->ShowBefund(0);
    for (int i = 0; i < 600 && itf->runningRoutines() > 0; ++i)
        engine::Engine::Frame(1.0f / 60.0f);
    auto* maker = sarnevo::HandoutMaker::On(*itf->gameObject());
    double maxFrame = 0, frames = 0;
    int n = 0;
    for (auto _ : state) {
        sarnevo::HandoutMaker::Request r;
        r.findings = {Plan(0), Plan(1), Plan(2)};
        r.views = 3;
        r.shown = 0;
        r.labels = {"Befund anzeigen", "Regelversorgung", "Alter. versorgung"};
        r.page.title = "Hans Müller, *01.02.1960, #1001";
        r.page.dateLine = "Datum: 24.12.2026";
        r.pdfPath = dir / ("h" + std::to_string(n) + ".pdf");
        r.pngPath = dir / ("h" + std::to_string(n) + ".png");
        ++n;
        if (!maker->Begin(r)) {
            state.SkipWithError(maker->error().c_str());
            break;
        }
        while (maker->busy()) {
            const auto t0 = std::chrono::steady_clock::now();
            engine::Engine::Frame(1.0f / 60.0f);
            maxFrame = std::max(
                maxFrame,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
        }
        if (maker->state() != sarnevo::HandoutMaker::State::Done) {
            state.SkipWithError(maker->error().c_str());
            break;
        }
    }
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["max_frame_budget_ms"] = 100;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HandoutPatientThreePlans)->Unit(benchmark::kMillisecond)->Iterations(5);

// No budget: the comparison for max_frame_ms above. The 3D screen switching to another of the patient's
// plans on its own, the longest frame until the plan stands.
static void BM_PlanSwitchWithoutHandout(benchmark::State& state) {
    sarnevo::Interface* itf = Scene();
    if (!itf) {
        state.SkipWithError("no head scene or no headless rendering");
        return;
    }
    sarnevo::Interface::SetBefund(Plan(0), Plan(1), Plan(2));
    double maxFrame = 0;
    int n = 0;
    for (auto _ : state) {
        itf->ShowBefund(++n % 3);
        do {
            const auto t0 = std::chrono::steady_clock::now();
            engine::Engine::Frame(1.0f / 60.0f);
            maxFrame = std::max(
                maxFrame,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        } while (itf->runningRoutines() > 0);
    }
    state.counters["max_frame_ms"] = maxFrame;
}
BENCHMARK(BM_PlanSwitchWithoutHandout)->Unit(benchmark::kMillisecond)->Iterations(9);

// Budget: `sarnevo handout` with a patient's three plans, from start to exit, under 1.5 s on two cores
// (the process is held to the first two CPUs it may use). ms is each run's wall time.
static void BM_HandoutCommandEndToEnd(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sarnevo-bench-handout-cmd";
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "h.pdf").string();
    const std::string a = Plan(0), b = Plan(1), c = Plan(2);
    std::vector<const char*> argv = {
        SARNEVO_APP_EXE, "handout",  "--findings",         a.c_str(), "--plan",    b.c_str(), "--alt",
        c.c_str(),       "--assets", SARNEVO_BENCH_ASSETS, "-o",      out.c_str(), nullptr};
    cpu_set_t mine, two;
    CPU_ZERO(&two);
    if (sched_getaffinity(0, sizeof mine, &mine) == 0)
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
            if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &two), ++n;
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            sched_setaffinity(0, sizeof two, &two);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sarnevo handout failed");
            break;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    state.counters["budget_ms"] = 1500;
    state.SetLabel("2 cores");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HandoutCommandEndToEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
