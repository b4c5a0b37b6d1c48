// The language tables: parsing all ten once at start-up, and the lookups that every GUI pass makes
// many times (the home page alone asks for every gallery name of the open category per pass).
#include "bench/Budget.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "shell/Global.h"
#include "shell/Lang.h"

#include <benchmark/benchmark.h>

namespace {

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetEcho(false);
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    engine::Application::SetSystemLanguage("de");
    sarnevo::Global::setLang(sarnevo::Lang());
}

// Budget: 30 ms for all ten tables (once per run, before the first page is drawn).
void BM_ParseAllTables(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        engine::Resources::Clear(); // read the files again, as at start-up
        sarnevo::Lang lang;
        benchmark::DoNotOptimize(lang.languageImageDE.size());
    }
    sarnevo::bench::Budget(state, "ms", 30);
}
BENCHMARK(BM_ParseAllTables)->Unit(benchmark::kMillisecond);

// Budget: 200 ns per lookup that returns the stored text.
void BM_GetLStr(benchmark::State& state) {
    Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::Global::GetLStr("chooseTopic").size());
    sarnevo::bench::Budget(state, "ns", 200);
}
BENCHMARK(BM_GetLStr);

// Budget: 500 ns per trimmed gallery name (a new string each call).
void BM_GetLGStr(benchmark::State& state) {
    Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::Global::GetLGStr("162Lueckenhalter"));
    sarnevo::bench::Budget(state, "ns", 500);
}
BENCHMARK(BM_GetLGStr);

// Budget: 1 µs per joined title and description of an image.
void BM_GetLIStr(benchmark::State& state) {
    Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::Global::GetLIStr("t233Lingualbogen"));
    sarnevo::bench::Budget(state, "ns", 1000);
}
BENCHMARK(BM_GetLIStr);

} // namespace

BENCHMARK_MAIN();
