// Reading findings strings: cutting records and reading every field into typed commands.
#include "bench/Budget.h"
#include "bench/dense_findings.h"
#include "scene/Findings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
using sarnevo::bench::DenseFindings;
using sarnevo::bench::PlotRecord;

size_t ReadAll(std::string_view s) {
    size_t n = 0;
    for (auto rec : sarnevo::CutRecords(s).records) {
        auto r = sarnevo::ReadRecord(rec);
        n += std::holds_alternative<sarnevo::FindingsCommand>(r);
    }
    return n;
}
} // namespace

// Budget: under 200 µs for the whole string (32 teeth × 9 records, 160 of them plots).
static void BM_ParseDenseFindings(benchmark::State& state) {
    const std::string s = DenseFindings();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(s));
    state.counters["records"] = static_cast<double>(ReadAll(s));
    state.counters["bytes"] = static_cast<double>(s.size());
    sarnevo::bench::Budget(state, "us", 200);
}
BENCHMARK(BM_ParseDenseFindings)->Unit(benchmark::kMicrosecond);

// Budget: under 5 µs for one 260-field plot record.
static void BM_ParsePlotRecord(benchmark::State& state) {
    const std::string r = PlotRecord("36", 111);
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::ReadRecord(r));
    sarnevo::bench::Budget(state, "us", 5);
}
BENCHMARK(BM_ParsePlotRecord)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
