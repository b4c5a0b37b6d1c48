// A case's budget in its own report, beside the figure it bounds: a counter "budget_<unit>" (a time in
// the case's time unit, or "ratio", "allocs", "frames", ...), so that the output says what a figure
// must stay under without a reader opening the source.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace sarnevo::bench {

inline void Budget(benchmark::State& state, const std::string& unit, double value) {
    state.counters["budget_" + unit] = value;
}

} // namespace sarnevo::bench
