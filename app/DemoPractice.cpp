#include "app/DemoPractice.h"

#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/ESConnect.h"
#include "practice/HttpTransfer.h"
#include "shell/Global.h"
#include "tools/relay-sim/RelaySim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace sarnevo::app {

namespace {
// Start sets a relay host for each of these names and Stop deletes the matching "relayHost." keys,
// so both loops must use the same list.
constexpr const char* kInstallations[] = {"production", "development", "demo", "test"};

// How the stand-in misbehaves for each fault name.
bool ApplyFault(std::string_view fault, relaysim::Options& o, relaysim::Faults& f) {
    // No fault asked for counts as success and leaves everything as it was; only an unknown name
    // gives false.
    if (fault.empty()) return true;
    if (fault == "drop") {
        f.dropConnection = true;
    } else if (fault == "timeout") {
        // The stand-in answers later than the link waits.
        f.delayMs = 1500;
        ESConnect::totalTimeoutMs = 500;
    } else if (fault == "malformed") {
        f.malformedBody = true;
    } else if (fault == "untrusted-certificate") {
        // The certificate mode is an option, not a fault field, so it must be set before the
        // server object is constructed.
        o.certificate = relaysim::CertificateMode::UnknownAuthority;
    } else if (fault == "expired-session") {
        f.expireSessions = true;
    } else if (fault == "relay-error") {
        f.relayError = relaysim::RelayError::OtherWithoutMessage; // on the first command
    } else if (fault == "relay-error-message") {
        f.relayError = relaysim::RelayError::OtherWithMessage;
    } else if (fault == "no-network") {
        // Here the server itself behaves normally; the app is told that it has no network.
        engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    } else if (fault == "photo-unusable") {
        f.photo = relaysim::PhotoMode::NotAnImage;
    } else {
        return false;
    }
    return true;
}
} // namespace

// Kept in step with ApplyFault by hand: a new fault name has to be added in both places.
const char* DemoPractice::FaultNames() {
    return "drop, timeout, malformed, untrusted-certificate, expired-session, relay-error, "
           "relay-error-message, photo-unusable, no-network";
}

// Constructor and destructor are defined here because the header only forward-declares RelaySim,
// and unique_ptr needs the complete type to delete it.
DemoPractice::DemoPractice() = default;
DemoPractice::~DemoPractice() {
    Stop();
}

bool DemoPractice::Start(const std::string& prefsFile, const std::string& fault, std::string* error) {
    relaysim::Options o;
    o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
    relaysim::Faults unused;
    // The first pass checks the name and fills the options the constructor takes. Its fault fields
    // go into a throwaway, since the server that owns the real ones does not exist yet.
    if (!ApplyFault(fault, o, unused)) {
        if (error) *error = "unknown --demo-fault \"" + fault + "\" (known: " + FaultNames() + ")";
        return false;
    }
    auto sim = std::make_unique<relaysim::RelaySim>(o);
    // The second pass sets the server's own fault fields, before Start, so that the fault applies
    // from the first request. Repeating the other assignments changes nothing, as they are
    // constants.
    ApplyFault(fault, o, sim->faults);
    std::string why;
    if (!sim->Start(&why)) {
        if (error) *error = "the demo practice cannot start: " + why;
        return false;
    }

    // A named file is not set as the preference path here; the caller must have done that already,
    // as RunApp does.
    namedPrefs_ = !prefsFile.empty();
    if (!namedPrefs_) {
        // Never the user's own preferences: the demo's settings live in a file of this run only.
        char tmpl[] = "/tmp/sarnevo-demo-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable array, and the
        // pointer it returns is into that array; tempDir_ keeps a copy.
        const char* dir = ::mkdtemp(tmpl);
        if (!dir) {
            if (error) *error = "the demo practice cannot make a temporary folder";
            return false;
        }
        tempDir_ = dir;
        engine::PlayerPrefs::SetPath(tempDir_ / "prefs.json");
    }
    const std::string at = "127.0.0.1:" + std::to_string(sim->port());
    for (const char* i : kInstallations)
        Global::SetRelayHost(i, at);
    // The stand-in's CA was made at its start and is trusted for this run only.
    Global::SetRelayTrustAnchor(sim->caPath());
    const relaysim::DemoAccount demo = sim->demo();
    Global::SetKalteroVesmiraID(demo.relayNumber);
    Global::SetShowQorvelConnect(true);
    // Handed over last: after a failure above, running() stays false and Stop does nothing.
    sim_ = std::move(sim);

    std::printf("demo practice: a stand-in practice server on %s (nothing leaves this machine)\n",
                at.c_str());
    std::printf("demo practice: Search in the toolbar, type a name (Müller) or a patient number (1001),\n"
                "               and log in with user name \"%s\" and password \"%s\"\n",
                demo.user.c_str(), demo.password.c_str());
    if (!fault.empty()) std::printf("demo practice: fault \"%s\" switched on\n", fault.c_str());
    std::fflush(stdout);
    return true;
}

void DemoPractice::Stop() {
    if (!sim_) return;
    // The link keeps its connection to the stand-in open for the next request; closed first, the
    // stand-in's server ends at once instead of waiting out its keep-alive time for each connection.
    HttpTransfer::Shutdown();
    sim_->Stop();
    sim_.reset();
    if (namedPrefs_) {
        // The pointers at a stand-in that is gone must not outlive the run.
        for (const char* i : kInstallations)
            engine::PlayerPrefs::DeleteKey("relayHost." + std::string(i));
        engine::PlayerPrefs::DeleteKey("relayTrustAnchor");
        engine::PlayerPrefs::Save();
    } else if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
        tempDir_.clear();
    }
}

void DemoPractice::WaitForNetwork() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (HttpTransfer::InFlight() > 0 && std::chrono::steady_clock::now() < until) {
        // The count is read before the second look at InFlight. A transfer that ends in between is
        // then either seen by that check or already counted past "seen", so the wait does not
        // sleep through it.
        const uint64_t seen = HttpTransfer::CompletionCount();
        if (HttpTransfer::InFlight() == 0) break;
        HttpTransfer::WaitForCompletionAfter(seen, std::chrono::milliseconds(500));
    }
}

} // namespace sarnevo::app
