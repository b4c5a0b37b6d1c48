// The chart page's redraw after a tap: the whole chart drawn anew into the pixels of its texture, at
// the size a 1248 x 780 screen shows it and twice that for a dense tablet screen.
#include "scene/ChartEdit.h"
#include "scene/Definitions.h"
#include "viewer/Odontogram.h"

#include <benchmark/benchmark.h>

namespace {

// A busy chart: every kind of state the menu sets, on most teeth.
sarnevo::ToothChart Busy() {
    using sarnevo::ToothState;
    sarnevo::ToothChart c = sarnevo::ToothChart::Healthy();
    for (int s = 0; s < 32; s += 4) {
        SetToothState(c, s, ToothState::Crown, sarnevo::BMI_Gold);
        SetToothState(c, s + 1, ToothState::Filling, sarnevo::BMI_Komposit, -1, {0, 4});
        SetToothState(c, s + 2, ToothState::RootFilling);
        SetToothState(c, s + 3, ToothState::Missing);
    }
    SetToothState(c, 25, ToothState::Bridge, sarnevo::BMI_Keramik, 28);
    return c;
}

} // namespace

// Budget: the redraw fits in the frame of the tap, 16 ms (one frame at 60 Hz) at 2x.
static void BM_ChartRedraw(benchmark::State& state) {
    const sarnevo::ToothChart c = Busy();
    const int scale = static_cast<int>(state.range(0));
    sarnevo::handout::OdontogramStyle style;
    style.marked = {3, 7, 11};
    style.selected = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(sarnevo::handout::OdontogramPixels(c, style, 1228 * scale, 316 * scale));
    state.counters["budget_ms"] = 16;
    state.SetLabel(std::to_string(scale) + "x");
}
BENCHMARK(BM_ChartRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same redraw through our own rasteriser, which draws the chart where cairo is not there (the
// browser build); same budget.
static void BM_ChartRedrawRaster(benchmark::State& state) {
    const sarnevo::ToothChart c = Busy();
    const int scale = static_cast<int>(state.range(0));
    sarnevo::handout::OdontogramStyle style;
    style.marked = {3, 7, 11};
    style.selected = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            sarnevo::handout::RasterOdontogramPixels(c, style, 1228 * scale, 316 * scale));
    state.counters["budget_ms"] = 16;
    state.SetLabel(std::to_string(scale) + "x");
}
BENCHMARK(BM_ChartRedrawRaster)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// No budget of its own: what "Show in 3D" adds to the practice link's hand-over (the same
// TransferParams::HandOverTo3D, measured by bench_screen3d) is writing the three strings, here per chart.
static void BM_ChartToFindings(benchmark::State& state) {
    const sarnevo::ToothChart c = Busy();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.ToFindings());
}
BENCHMARK(BM_ChartToFindings)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
