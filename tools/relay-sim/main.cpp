// relay-sim: the stand-in relay on loopback for trying the app and the support command by hand.
//   relay-sim [--port 8443] [--data practice.json] [--host NAME]... [--fault NAME[=VALUE]]...
// The fault switches (RelaySim.h) let support and tests outside the process reproduce what a real
// relay does on a bad day.
#include "tools/relay-sim/RelaySim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) {
    gStop = 1;
}

std::string DefaultData(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::canonical(fs::path(argv0), ec);
    if (!ec) {
        const fs::path beside = exe.parent_path().parent_path() / "assets" / "relaysim" / "practice.json";
        if (fs::exists(beside)) return beside.string();
    }
    return RELAYSIM_DEFAULT_DATA;
}

int Usage() {
    std::fprintf(stderr, "usage: relay-sim [--port N] [--data FILE] [--host NAME]... [--bind ADDRESS] "
                         "[--fault NAME[=VALUE]]...\nfaults:\n");
    for (const std::string& f : relaysim::FaultNames())
        std::fprintf(stderr, "  %s\n", f.c_str());
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    relaysim::Options options;
    options.dataFile = DefaultData(argv[0]);
    std::vector<std::string> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (a == "--data" && hasValue) {
            options.dataFile = argv[++i];
        } else if (a == "--host" && hasValue) {
            options.hostNames.push_back(argv[++i]);
        } else if (a == "--bind" && hasValue) {
            options.bindAddress = argv[++i];
        } else if (a == "--fault" && hasValue) {
            faults.emplace_back(argv[++i]);
        } else {
            return Usage();
        }
    }
    // Checked, and the start-up switches taken, before anything starts.
    relaysim::Faults check;
    for (const std::string& f : faults)
        if (std::string why; !relaysim::SetFault(f, options, check, &why)) {
            std::fprintf(stderr, "relay-sim: %s\n", why.c_str());
            return Usage();
        }
    relaysim::RelaySim sim(options);
    for (const std::string& f : faults)
        relaysim::SetFault(f, options, sim.faults, nullptr);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "relay-sim: %s\n", error.c_str());
        return 1;
    }
    const auto demo = sim.demo();
    std::printf("port: %d\n", sim.port());
    std::printf("ca: %s\n", sim.caPath().c_str());
    std::printf("demo: relay-number=%s user=%s password=%s\n", demo.relayNumber.c_str(), demo.user.c_str(),
                demo.password.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop)
        pause();
    sim.Stop();
    return 0;
}
