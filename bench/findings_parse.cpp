// Reading findings strings: cutting records and reading every field into typed commands.
#include "scene/Findings.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
const engine::NumberFormat kGerman{",", "."};

std::string PlotRecord(const std::string& fdi, int side) {
    std::string r = "4|" + fdi + "|" + std::to_string(side) + "|0";
    for (int i = 4; i < 260; ++i)
        r += (i % 5 == 0) ? "|3" : "|0";
    return r;
}

// Every tooth hidden, prepared, crowned, root-filled and plotted on all five surfaces.
std::string DenseFindings() {
    std::string s = "6|1||";
    const int quadrants[] = {1, 2, 3, 4};
    for (int q : quadrants)
        for (int p = 1; p <= 8; ++p) {
            const std::string t = std::to_string(q) + std::to_string(p);
            s += "21|" + t + "||";
            s += "14|" + t + "|0|3|0|-1|-1|-1||";
            s += "14|" + t + "|0|4|9|0,8|0,6|0,1||";
            s += "15|" + t + "|105|1|0|0|0,501961|0||";
            for (int side : {118, 104, 105, 97, 111})
                s += PlotRecord(t, side) + "||";
        }
    return s;
}

size_t ReadAll(std::string_view s) {
    size_t n = 0;
    for (auto rec : sarnevo::CutRecords(s).records) {
        auto r = sarnevo::ReadRecord(rec, kGerman);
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
}
BENCHMARK(BM_ParseDenseFindings)->Unit(benchmark::kMicrosecond);

// Budget: under 5 µs for one 260-field plot record.
static void BM_ParsePlotRecord(benchmark::State& state) {
    const std::string r = PlotRecord("36", 111);
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::ReadRecord(r, kGerman));
}
BENCHMARK(BM_ParsePlotRecord)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
