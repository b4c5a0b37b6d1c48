// The gallery pages: one frame (Layout + Repaint pass) of the home page with a category open and of
// the index page with every entry, on a 2560 x 1600 tablet showing the 1248 x 780 canvas, counting
// heap allocations per frame; decoding and uploading one 1024 x 768 picture; and the frame in which a
// swipe changes the picture, with its neighbour decoded ahead.
#include "bench/Budget.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/GUIPasses.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/GpuObjects.h"
#include "gallery/GalIndex.h"
#include "gallery/Gallery.h"
#include "gallery/GalleryPicture.h"
#include "gallery/Home.h"
#include "shell/Data.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Lang.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

namespace {

using namespace sarnevo;

void SetUpApp() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
    engine::Log::SetEcho(false); // the viewer logs each step forward
    engine::Application::SetSystemLanguage("de");
    engine::Screen::SetMetrics(2560, 1600, 320);
    Global::setLang(Lang());
    Global::bShowKalteroAd = false;
    Global::InitToolbar();
    engine::SceneManager::CreateEmptyScene("bench");
}

// One page's GUI pass as the main screen draws it.
template <class Draw> int AddPage(Draw draw) {
    return engine::GUIPasses::AddCallback([draw] {
        Global::CheckOrientation();
        Global::InitScreenSize();
        Global::InitStyles();
        GUISizer::BeginGUI();
        draw();
        GUISizer::EndGUI();
    });
}

void Frame() {
    engine::GUIPasses::RunPass(engine::EventType::Layout);
    engine::GUIPasses::RunPass(engine::EventType::Repaint);
}

void MeasureFrames(benchmark::State& state) {
    for (int i = 0; i < 3; ++i)
        Frame(); // shapes the texts, fills the caches and atlases
    long allocations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        Frame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("heap allocations in steady state");
}

// Budget: under 0.5 ms per frame; 0 allocations. The first category (ten galleries) open.
void BM_HomeWithOneCategoryOpen(benchmark::State& state) {
    SetUpApp();
    auto* home = engine::GameObject::Create("home")->AddComponent<Home>();
    Home::collapsedCategory = 0;
    const int cb = AddPage([home] { home->Show(nullptr); });
    MeasureFrames(state);
    engine::GUIPasses::RemoveCallback(cb);
    engine::DestroyImmediate(home->gameObject());
    sarnevo::bench::Budget(state, "us", 500);
    sarnevo::bench::Budget(state, "allocs", 0);
}
BENCHMARK(BM_HomeWithOneCategoryOpen)->Unit(benchmark::kMicrosecond);

// Budget: under 0.5 ms per frame; 0 allocations. Every entry of the index with its separators.
void BM_IndexWithAllEntries(benchmark::State& state) {
    SetUpApp();
    auto* index = engine::GameObject::Create("index")->AddComponent<GalIndex>();
    const int cb = AddPage([index] { index->Show(nullptr); });
    MeasureFrames(state);
    state.counters["entries"] =
        static_cast<double>(GalIndex::galleryList ? GalIndex::galleryList->size() : 0);
    engine::GUIPasses::RemoveCallback(cb);
    engine::DestroyImmediate(index->gameObject());
    sarnevo::bench::Budget(state, "us", 500);
    sarnevo::bench::Budget(state, "allocs", 0);
}
BENCHMARK(BM_IndexWithAllEntries)->Unit(benchmark::kMicrosecond);

// A 1024 x 768 JPEG with detail everywhere (a flat picture would decode faster than real ones), in a
// folder of its own; the generated pictures are used instead where they exist.
std::filesystem::path SamplePicture() {
    const std::filesystem::path generated = std::filesystem::path(SARNEVO_BENCH_ASSETS) / "Gallery";
    if (std::filesystem::is_directory(generated))
        for (const auto& e : std::filesystem::directory_iterator(generated))
            if (e.path().extension() == ".jpg") return e.path();
    const auto dir = std::filesystem::temp_directory_path() / "sarnevo-bench-pictures";
    const auto file = dir / "sample.jpg";
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(dir);
    engine::Texture2D t(1024, 768, false);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const float v = 0.5f + 0.25f * std::sin(x * 0.05f) + 0.25f * std::cos(y * 0.071f + x * 0.013f);
            const auto n = static_cast<uint8_t>(((x * 7919 + y * 104729) >> 3) & 31);
            t.SetPixel32(x, y,
                         {static_cast<uint8_t>(200 * v + n), static_cast<uint8_t>(120 + n * 2),
                          static_cast<uint8_t>(255 * (1 - v)), 255});
        }
    const auto jpg = t.EncodeToJPG(90);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpg.data()), static_cast<std::streamsize>(jpg.size()));
    return file;
}

// Budget: under 15 ms. Read, decode, make the texture and upload it to the GPU (headless GLES).
void BM_DecodeAndUploadOnePicture(benchmark::State& state) {
    SetUpApp();
    std::string why;
    if (!engine::Headless::IsOpen() && !engine::Headless::Open(2560, 1600, 320, &why)) {
        state.SkipWithError(("no headless GL: " + why).c_str());
        return;
    }
    const auto file = SamplePicture();
    for (auto _ : state) {
        auto d = GalleryPicture::DecodeFile(file);
        auto tex = GalleryPicture::MakeTexture(std::move(d), "Gallery/sample.jpg");
        if (!tex || engine::PrepareTexture(*tex) == 0) {
            state.SkipWithError("the picture did not decode or upload");
            return;
        }
        benchmark::DoNotOptimize(tex);
    }
    sarnevo::bench::Budget(state, "ms", 15);
}
BENCHMARK(BM_DecodeAndUploadOnePicture)->Unit(benchmark::kMillisecond);

// Budget: the frame in which a swipe lands costs far less than a decode (under 1 ms here, against
// several ms per decode) and decodes nothing on the main thread: the neighbour was decoded ahead.
void BM_SwipeFrameWithNeighbourReady(benchmark::State& state) {
    SetUpApp();
    // A gallery of pictures that exist: the sample under several names, in an asset folder of its own
    // (the language tables are loaded already).
    const auto saved = engine::Resources::root();
    const auto root = std::filesystem::temp_directory_path() / "sarnevo-bench-viewer";
    std::filesystem::create_directories(root / "Gallery");
    for (const char* n : {"bench_a.jpg", "bench_b.jpg", "bench_c.jpg"})
        std::filesystem::copy_file(SamplePicture(), root / "Gallery" / n,
                                   std::filesystem::copy_options::overwrite_existing);
    engine::Resources::SetRoot(root);
    Data d = Data::FromTexts(
        R"({"1": {"Parent": "900", "Text": "t410LueckenhalterHerausnehmbar", "ImgImg": "bench_a.jpg"},
            "2": {"Parent": "900", "Text": "t418LueckenhalterFestsitzend", "ImgImg": "bench_b.jpg"},
            "3": {"Parent": "900", "Text": "t233Lingualbogen", "ImgImg": "bench_c.jpg"}})",
        R"({"01": {"Name": "001Prophylaxe", "Galleries": {"900": {"Text": "162Lueckenhalter", "Img": "x.jpg"}}}})");
    Global::SetData(std::move(d));
    auto* viewer = engine::GameObject::Create("viewer")->AddComponent<Gallery>();
    Gallery::buildImageList = true;
    const int cb = AddPage([viewer] { viewer->Show(nullptr, "900", "Bench"); });
    int frame = 0;
    auto step = [&] {
        engine::Time::BeginFrame(1.0f / 60);
        engine::Input::BeginFrame();
        Frame();
        ++frame;
    };
    step();
    // One round through the gallery first: the descriptions' texts are shaped once.
    for (int i = 0; i < 3; ++i) {
        viewer->loader().WaitIdle(std::chrono::seconds(5));
        step();
        viewer->NextImage();
        step();
    }
    const int mainBefore = viewer->loader().mainDecodes();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        viewer->loader().WaitIdle(std::chrono::seconds(5));
        step(); // takes over the decoded neighbours
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        viewer->NextImage();
        step();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
    }
    state.counters["worst ms"] = worst;
    state.counters["main-thread decodes"] = viewer->loader().mainDecodes() - mainBefore;
    if (viewer->loader().mainDecodes() != mainBefore) state.SkipWithError("a swipe waited for a decode");
    engine::GUIPasses::RemoveCallback(cb);
    engine::DestroyImmediate(viewer->gameObject());
    engine::Resources::SetRoot(saved);
    std::filesystem::remove_all(root);
    sarnevo::bench::Budget(state, "us", 1000);
}
BENCHMARK(BM_SwipeFrameWithNeighbourReady)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
