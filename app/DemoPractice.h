// The built-in demo practice: `sarnevo --demo-practice` starts the stand-in relay and practice server
// in-process on loopback with its demo data, trusts the stand-in's run-time CA for this run only,
// points the link at it and switches the patient search on, all in a temporary preference file
// (or the one --prefs names), and tells on the console how to log in. A normal start never does any
// of this.
//
// Test and support options that come with it:
//   --demo-fault NAME   the stand-in misbehaves from the start (names: DemoPractice::FaultNames())
//   --wait-network      headless: before each frame, wait (bounded) until the link's exchanges in
//                       flight have ended, so that a script sees each answer in the same frame on
//                       every machine
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace relaysim {
class RelaySim;
}

namespace sarnevo::app {

class DemoPractice {
public:
    DemoPractice();
    ~DemoPractice();
    DemoPractice(const DemoPractice&) = delete;
    DemoPractice& operator=(const DemoPractice&) = delete;

    // prefsFile: the preference file the caller named (empty: a temporary one is made and used).
    // False, with a reason, when the fault is unknown or the stand-in cannot start.
    bool Start(const std::string& prefsFile, const std::string& fault, std::string* error);
    // Stops the stand-in; a named preference file loses the demo's relay pointers again, a
    // temporary one is removed.
    void Stop();
    bool running() const { return sim_ != nullptr; }

    // Waits until no exchange of the link is in flight (at most a few seconds).
    static void WaitForNetwork();
    static const char* FaultNames();

private:
    std::unique_ptr<relaysim::RelaySim> sim_;
    std::filesystem::path tempDir_;
    bool namedPrefs_ = false;
};

} // namespace sarnevo::app
