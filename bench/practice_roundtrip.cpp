// A patient search through the whole link against relay-sim on loopback (TLS handshake, worker thread,
// envelope, relay-side decryption and the answer read in the frame loop), beside the same request
// made by the curl command-line tool against the same server.
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/DriveFrames.h"
#include "practice/ESConnect.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "tools/relay-sim/RelaySim.h"

#include "bench/Budget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Times one patient search two ways against the same in-process relay-sim: through ESConnect with
// frames being driven, and through a curl process started for each request. Both benchmarks share
// one World, which is built on first use and leaves a logged-in session behind, so the cost of
// logging in stays out of the samples. The link works asynchronously: a call starts a request, and
// Idle then runs frames until the link's busy flag clears. Each benchmark collects its own wall
// times in milliseconds and passes them to ReportMedian.
extern char** environ;

namespace {

using namespace sarnevo;
using Clock = std::chrono::steady_clock;

// The flag is static, so this waits for whichever link call is under way. It has to follow every
// call whose result the next statement reads.
bool Idle() {
    return DriveFramesUntil([] { return !ESConnect::bAlreadyCallingEService; });
}

// ok turns true only after the whole login sequence. If relay-sim does not start, link stays null,
// so a benchmark must check ok before using it.
struct World {
    std::unique_ptr<relaysim::RelaySim> sim;
    ESConnect* link = nullptr;
    bool ok = false;

    World() {
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(SARNEVO_BENCH_ASSETS);
        // The process id in the name keeps runs at the same time from sharing a preferences file;
        // the destructor removes it.
        engine::PlayerPrefs::SetPath(std::filesystem::temp_directory_path() /
                                     ("sarnevo-bench-prefs-" + std::to_string(::getpid()) + ".json"));
        engine::Application::SetSystemLanguage("de");
        Global::setLang(Lang());
        relaysim::Options o;
        o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
        sim = std::make_unique<relaysim::RelaySim>(o);
        if (!sim->Start()) return;
        // All four names lead to the same local port, so whichever one is selected, requests reach
        // relay-sim.
        for (const char* i : {"production", "development", "demo", "test"})
            Global::SetRelayHost(i, "127.0.0.1:" + std::to_string(sim->port()));
        Global::SetRelayTrustAnchor(sim->caPath());
        const auto demo = sim->demo();
        Global::SetKalteroVesmiraID(demo.relayNumber);
        engine::SceneManager::CreateEmptyScene("bench");
        link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
        engine::Engine::Frame(1.0f / 60.0f);
        // Order matters: UID, then session, then login, each finished before the next begins.
        link->GetKalteroUID(demo.relayNumber);
        Idle();
        link->StartSession(demo.relayNumber);
        Idle();
        link->DoLogin(demo.user, demo.password);
        Idle();
        ok = ESConnect::bLoginOK;
    }
    ~World() { std::filesystem::remove(engine::PlayerPrefs::path()); }
};

World& Get() {
    static World w;
    return w;
}

// Sorts the caller's samples in place. With 10 samples the median is index 5, the sixth smallest,
// and p90 is index 9, the largest. The early return keeps an empty list from being indexed.
void ReportMedian(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
}

// Budget: median under 5 ms, and under 1.5 x the median of BM_CurlCommandLineSearch.
void BM_SearchRoundTrip(benchmark::State& state) {
    World& w = Get();
    if (!w.ok) {
        state.SkipWithError("relay-sim login failed");
        return;
    }
    std::vector<double> ms;
    // Taken after the login, so connections opened during set-up are not counted below.
    const uint64_t tls = HttpTransfer::TlsConnections();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Without this, rows left from the previous search could satisfy the size check below.
        ESConnect::patients.clear();
        w.link->SearchPat("Müller");
        Idle();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (ESConnect::patients.size() != 10) state.SkipWithError("search did not return a page");
    }
    ReportMedian(state, ms);
    sarnevo::bench::Budget(state, "ms", 5);
    // Searches go over the open connection: a new one (with its TLS check) only when the relay closes
    // it, which relay-sim does after 100 requests.
    state.counters["tls_connections_per_100_searches"] =
        100.0 * static_cast<double>(HttpTransfer::TlsConnections() - tls) / static_cast<double>(ms.size());
    // For example, 3 new connections over 250 searches give 1.2, which is within the budget.
    sarnevo::bench::Budget(state, "tls_connections_per_100_searches", 2);
}
// Real time, because much of a search is spent on other threads or waiting, which this thread's
// CPU time would miss.
BENCHMARK(BM_SearchRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference: curl(1) POSTing the same envelope to the same endpoint with the same CA.
void BM_CurlCommandLineSearch(benchmark::State& state) {
    World& w = Get();
    if (!w.ok) {
        state.SkipWithError("relay-sim login failed");
        return;
    }
    // Built once outside the timed loop, so every curl run posts identical bytes and its time
    // excludes the encryption. The umlaut is percent-encoded by hand as its UTF-8 bytes.
    const Bytes env =
        w.link->GetEncrpytedJSONCommand("searchpat?sessionId=" + ESConnect::sessionID +
                                        "&patname=M%C3%BCller&patvorname=&maxcount=10&offset=0");
    const std::string file =
        (std::filesystem::temp_directory_path() / ("sarnevo-bench-env-" + std::to_string(::getpid())))
            .string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // curl reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(env.data()), static_cast<long>(env.size()));
    const std::string url =
        "https://127.0.0.1:" + std::to_string(w.sim->port()) + "/" + ESConnect::sURLSendCommand;
    // The @ prefix makes curl read the body from the file, and --data-binary sends it unaltered.
    const std::string data = "@" + file;
    std::vector<std::string> args = {"curl",
                                     "-s",
                                     "-o",
                                     "/dev/null",
                                     "--cacert",
                                     w.sim->caPath(),
                                     "-H",
                                     "Content-Type: text/plain",
                                     "-H",
                                     "Accept: application/json",
                                     "-H",
                                     "Accept-Encoding: gzip",
                                     "--data-binary",
                                     data,
                                     url};
    // These pointers refer into the strings of args, which must stay alive and unchanged while
    // argv is in use.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        pid_t pid = 0;
        int status = 0;
        // The sample covers process start, connection and exit. A failed spawn short-circuits, so
        // waitpid never sees an unset pid.
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            // Leaving the loop rather than returning lets the envelope file still be removed.
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::filesystem::remove(file);
    ReportMedian(state, ms);
}
BENCHMARK(BM_CurlCommandLineSearch)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
