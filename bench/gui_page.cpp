// The GUI on a busy page: 200 buttons and 200 word-wrapped labels laid out and drawn (one Layout
// and one Repaint pass, as in every frame without input), on a 2560 x 1600 tablet showing the
// 1248 x 780 canvas. Heap allocations per frame are counted: with unchanged texts there must be
// none (shaped runs, line layouts and glyph quads are cached, buffers are reused).
#include "bench/Budget.h"
#include "engine/gui/DrawList.h"
#include "engine/gui/GUILayout.h"
#include "engine/gui/GUIPasses.h"
#include "engine/gui/GUIText.h"
#include "engine/platform/Screen.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace engine;

struct Page {
    std::vector<std::string> buttons, labels;
    Vector2 scroll{0, 0};
    float contentHeight = 780;
    bool scrolled = true; // false: one tall area, everything drawn (no clipping saves work)

    Page() {
        for (int i = 0; i < 200; ++i) {
            buttons.push_back("Galerie " + std::to_string(i) + " – Brücken und Kronen");
            labels.push_back(
                "Beschreibung " + std::to_string(i) +
                ": Eine vollkeramische Krone ersetzt die verlorene Zahnhartsubstanz und schützt den "
                "Zahn dauerhaft. Größe, Farbe und Form werden genau angepasst.");
        }
    }

    void OnGUI() {
        const float W = 1248, H = 780;
        const float s = static_cast<float>(Screen::width()) / W;
        GUI::matrix = glm::scale(Matrix4x4(1.0f), Vector3(s, s, 1));
        if (scrolled)
            scroll = GUI::BeginScrollView(Rect(0, 0, W, H), scroll, Rect(0, 0, W - 40, contentHeight));
        GUILayout::BeginArea(Rect(0, 0, W - 40, scrolled ? contentHeight : 40000));
        for (size_t i = 0; i < buttons.size(); ++i) {
            GUILayout::BeginHorizontal();
            GUILayout::Button(buttons[i], {GUILayout::Width(400)});
            GUILayout::Label(labels[i]);
            GUILayout::EndHorizontal();
        }
        const Rect last = GUILayoutUtility::GetLastRect();
        if (Event::current().type == EventType::Repaint) contentHeight = last.yMax();
        GUILayout::EndArea();
        if (scrolled) GUI::EndScrollView();
    }
};

void Frame() {
    GUIPasses::RunPass(EventType::Layout);
    GUIPasses::RunPass(EventType::Repaint);
}

void Run(benchmark::State& state, bool scrolled) {
    Screen::SetMetrics(2560, 1600, 320);
    Page page;
    page.scrolled = scrolled;
    page.scroll = {0, 3000};
    const int cb = GUIPasses::AddCallback([&] { page.OnGUI(); });
    for (int i = 0; i < 3; ++i)
        Frame(); // shapes the texts, fills the atlases, sizes the buffers
    long allocations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        Frame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["draw commands"] = static_cast<double>(CurrentDrawList().commands.size());
    GUIPasses::RemoveCallback(cb);
    if (allocations != 0) state.SkipWithError("heap allocations in steady state");
}

// Budget: Layout + Repaint under 1 ms; 0 allocations per frame. The page as screens show it: a
// scroll view over the content, what is outside the view is culled.
void BM_PageOf200ButtonsAnd200WrappedLabels_Scrolled(benchmark::State& state) {
    Run(state, true);
    sarnevo::bench::Budget(state, "us", 1000);
    sarnevo::bench::Budget(state, "allocs", 0);
}
BENCHMARK(BM_PageOf200ButtonsAnd200WrappedLabels_Scrolled)->Unit(benchmark::kMicrosecond);

// Budget: 2.5 ms; 0 allocations. A stress case no screen reaches (a page 16,000 units tall with
// nothing culled): about 35,000 glyph quads, each a draw command holding a texture reference.
void BM_PageOf200ButtonsAnd200WrappedLabels_AllDrawn(benchmark::State& state) {
    Run(state, false);
    sarnevo::bench::Budget(state, "us", 2500);
    sarnevo::bench::Budget(state, "allocs", 0);
}
BENCHMARK(BM_PageOf200ButtonsAnd200WrappedLabels_AllDrawn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
