// The patient search page and the hand-over into 3D as the app composes them (main screen, search
// page, relay link, head scene with its 3D screen), headless, against relay-sim in-process on
// loopback. The frame loop runs free while the answers travel: nothing here waits on the network.
//
//   BM_SearchToRows   the search button's release to the first frame that shows the result rows
//   BM_PickTo3D       a row's release to the first 3D frame with the patient's findings applied
// Both report the median and the longest single frame seen during the measured spans.
#include "app/Screens.h"
#include "bench/Budget.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "practice/ESConnect.h"
#include "practice/PatSearch.h"
#include "scene/Interface.h"
#include "shell/AppSkin.h"
#include "shell/Global.h"
#include "shell/KalteroAd.h"
#include "tools/relay-sim/RelaySim.h"
#include "viewer/DentureControl.h"
#include "viewer/HeadScene.h"
#include "viewer/TransferParams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace sarnevo;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const engine::ControlRecord* Drawn(std::string_view text) {
    for (const auto& r : engine::GUIDebug::LastRepaint())
        if (r.text == text) return &r;
    return nullptr;
}
bool RowsShown() {
    for (const auto& r : engine::GUIDebug::LastRepaint())
        if (r.kind == "Button" && r.text.find("\n#") != std::string::npos) return true;
    return false;
}
// The search page's own button: below the search field.
const engine::ControlRecord* SearchButton() {
    const engine::ControlRecord* field = nullptr;
    for (const auto& r : engine::GUIDebug::LastRepaint())
        if (r.kind == "TextField") field = &r;
    for (const auto& r : engine::GUIDebug::LastRepaint())
        if (field && r.kind == "Button" && r.text == "Search" && r.screenRect.y > field->screenRect.y)
            return &r;
    return nullptr;
}

struct World {
    std::unique_ptr<relaysim::RelaySim> sim;
    bool ok = false;
    double longestFrameMs = 0; // during the measured spans
    int slowFrames = 0;        // of them, over 50 ms
    long frames = 0;           // all frames run
    // Frames over 50 ms that began while the answers were still on their way (the 3D screen not yet
    // asked for), and the longest of those: what the link costs the frame loop.
    int slowWhileWaiting = 0;
    double longestWhileWaitingMs = 0;

    World() {
        engine::Log::SetEcho(false);
        std::string err;
        if (!engine::Headless::Open(1248, 780, 160, &err)) {
            std::fprintf(stderr, "headless: %s\n", err.c_str());
            return;
        }
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        engine::PlayerPrefs::SetPath(std::filesystem::temp_directory_path() /
                                     ("sarnevo-bench-screens-" + std::to_string(::getpid()) + ".json"));
        engine::Application::SetSystemLanguage("en");
        relaysim::Options o;
        o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
        sim = std::make_unique<relaysim::RelaySim>(o);
        if (!sim->Start(&err)) {
            std::fprintf(stderr, "relay-sim: %s\n", err.c_str());
            return;
        }
        for (const char* i : {"production", "development", "demo", "test"})
            Global::SetRelayHost(i, "127.0.0.1:" + std::to_string(sim->port()));
        Global::SetRelayTrustAnchor(sim->caPath());
        Global::SetKalteroVesmiraID(sim->demo().relayNumber);
        Global::SetShowQorvelConnect(true);
        Global::SetQorvelLoginOk(); // no banner
        KalteroAd::bOffered = true;

        engine::SceneManager::RegisterScene("bench-gallery", [](engine::Scene&) {
            auto* cam = engine::GameObject::Create("MainCamera");
            cam->SetTag("MainCamera");
            cam->AddComponent<engine::Camera>()->cullingMask = 0;
            AddMainScreen(cam, nullptr);
        });
        engine::RegisterGltfScene(Global::LvlHead, "Scenes/brenvik",
                                  [](engine::Scene&) { AddHeadSceneScreens(AddHeadSceneComponents()); });
        engine::GUI::Install();
        engine::GUIDebug::SetRecording(true);
        engine::SceneManager::LoadScene("bench-gallery");
        Frames(3);
        Global::toolbarInt = Global::pageSearch;
        Frames(2);
        auto* page = engine::FindObjectOfType<PatSearch>();
        if (!page) return;
        // Logged in through the page's own sequence, as after the login dialog.
        page->loginName = sim->demo().user;
        page->pw = SecureString(sim->demo().password);
        page->bLoggingIn = true;
        page->searchString = "Müller";
        for (int i = 0; i < 2000 && !(ESConnect::bLoginOK && RowsShown()); ++i)
            Frame();
        ok = ESConnect::bLoginOK && RowsShown();
    }
    ~World() {
        engine::SceneManager::UnloadAll();
        if (sim) sim->Stop();
        std::filesystem::remove(engine::PlayerPrefs::path());
    }

    // One frame; its wall time counts toward the longest frame.
    void Frame() {
        const bool waiting = !Global::b3dMode;
        const auto t0 = Clock::now();
        engine::Engine::Frame(kFrame);
        const double t = Ms(Clock::now() - t0);
        longestFrameMs = std::max(longestFrameMs, t);
        slowFrames += t > 50;
        ++frames;
        if (waiting) {
            slowWhileWaiting += t > 50;
            longestWhileWaitingMs = std::max(longestWhileWaitingMs, t);
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine::Engine::Frame(kFrame);
    }
    // Presses a drawn control: down in one frame, up in the next (the release is the start of a span).
    void Press(const engine::ControlRecord& r) {
        const engine::Vector2 at(r.screenRect.x + r.screenRect.width / 2,
                                 static_cast<float>(engine::Screen::height()) -
                                     (r.screenRect.y + r.screenRect.height / 2));
        engine::Input::QueueTouch(0, engine::TouchPhase::Began, at);
        Frames(1);
        engine::Input::QueueTouch(0, engine::TouchPhase::Ended, at);
    }
};

World& Get() {
    static World w;
    return w;
}

void Report(benchmark::State& state, std::vector<double>& ms, double longest, long frames = 0) {
    if (ms.empty()) return;
    if (frames > 0)
        state.counters["frames_per_span"] = static_cast<double>(frames) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_over_50ms"] = Get().slowFrames;
    state.counters["waiting_frames_over_50ms"] = Get().slowWhileWaiting;
    state.counters["longest_waiting_frame_ms"] = Get().longestWhileWaitingMs;
}

// Budget: median under 50 ms; no frame over 50 ms while the search is in flight.
void BM_SearchToRows(benchmark::State& state) {
    World& w = Get();
    if (!w.ok) {
        state.SkipWithError("the search page did not log in to relay-sim");
        return;
    }
    std::vector<double> ms;
    w.longestFrameMs = 0;
    w.slowFrames = 0;
    w.slowWhileWaiting = 0;
    w.longestWhileWaitingMs = 0;
    w.frames = 0;
    for (auto _ : state) {
        const engine::ControlRecord* button = SearchButton();
        if (!button) {
            state.SkipWithError("no search button drawn");
            return;
        }
        w.Press(*button);
        const auto t0 = Clock::now();
        w.Frame(); // the release
        int frames = 0;
        while (!RowsShown() && frames++ < 5000)
            w.Frame();
        const double t = Ms(Clock::now() - t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        if (!RowsShown()) state.SkipWithError("no rows after the search");
    }
    Report(state, ms, w.longestFrameMs, w.frames);
    sarnevo::bench::Budget(state, "median_ms", 50);
    sarnevo::bench::Budget(state, "frames_over_50ms", 0);
}
BENCHMARK(BM_SearchToRows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Budget: median under 150 ms; no frame over 50 ms while photo and findings are in flight. The first
// pick of a run also loads the head scene; that one is reported apart (first_pick_ms), unbudgeted.
void BM_PickTo3D(benchmark::State& state) {
    World& w = Get();
    if (!w.ok) {
        state.SkipWithError("the search page did not log in to relay-sim");
        return;
    }
    const std::string row = "Müller, Hans\n#1001, *01.02.1960";
    long pickFrames = 0;
    const auto pick = [&]() -> double {
        const engine::ControlRecord* r = Drawn(row);
        if (!r) return -1;
        w.Press(*r);
        const auto t0 = Clock::now();
        const long before = w.frames;
        w.Frame();
        for (int i = 0; i < 5000; ++i) {
            auto* itf = engine::FindObjectOfType<Interface>();
            if (Global::b3dMode && Global::bDentureReady && itf && itf->runningRoutines() == 0 &&
                TransferParams::bPatMode) {
                pickFrames += w.frames - before;
                return Ms(Clock::now() - t0);
            }
            w.Frame();
        }
        return -1;
    };
    const auto back = [&] {
        if (auto* dc = engine::FindObjectOfType<DentureControl>()) dc->Hide3DVisualization();
        for (int i = 0; i < 600 && !Drawn(row); ++i)
            w.Frames(1); // not part of the span
    };
    static double first = -1;
    if (first < 0) {
        first = pick();
        back();
    }
    std::vector<double> ms;
    w.longestFrameMs = 0;
    w.slowFrames = 0;
    w.slowWhileWaiting = 0;
    w.longestWhileWaitingMs = 0;
    for (auto _ : state) {
        const double t = pick();
        if (t < 0) {
            state.SkipWithError("the pick did not open the 3D screen");
            return;
        }
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
        back();
    }
    Report(state, ms, w.longestFrameMs, pickFrames);
    state.counters["first_pick_ms"] = first;
    sarnevo::bench::Budget(state, "median_ms", 150);
    sarnevo::bench::Budget(state, "frames_over_50ms", 0);
}
BENCHMARK(BM_PickTo3D)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The reference for the frame counters above: the same page showing its rows, nothing in flight. On a
// loaded machine this shows how many long frames come from the machine rather than from the network.
void BM_IdleFrames(benchmark::State& state) {
    World& w = Get();
    if (!w.ok) {
        state.SkipWithError("the search page did not log in to relay-sim");
        return;
    }
    w.longestFrameMs = 0;
    w.slowFrames = 0;
    w.slowWhileWaiting = 0;
    w.longestWhileWaitingMs = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.Frame();
        const double t = Ms(Clock::now() - t0);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    Report(state, ms, w.longestFrameMs);
}
BENCHMARK(BM_IdleFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

} // namespace

BENCHMARK_MAIN();
