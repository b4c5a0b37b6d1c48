// A relay link on a scene object, talking to relay-sim in-process over real TLS with a throwaway CA.
#pragma once

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "practice/DriveFrames.h"
#include "practice/ESConnect.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "tests/support/Frames.h"
#include "tools/relay-sim/RelaySim.h"
#include "viewer/TransferParams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace sarnevo::test {

// Starts relay-sim inside the test process, points the relay settings at it and puts a fresh
// ESConnect on an empty scene. A request moves on as frames run, so the helpers start a call and
// then drive frames until the busy flag falls or no routine is left. FetchParticipant, OpenSession
// and LogIn build on each other, each reaching one stage further. One sim serves all tests of a
// suite and the link keeps its state in statics, so both are put back before each test. PointAppAt
// needs a started sim, as it reads the port.
inline const char* kAllInstallations[] = {"production", "development", "demo", "test"};

// Makes the message tables of a language current.
inline void UseLanguage(const char* iso) {
    engine::Application::SetSystemLanguage(iso);
    // A static in an inline function is one object for the whole program, so all test files share
    // it.
    static Lang lang;
    Global::setLang(lang);
}

// Runs frames until pred holds (the link's own driver, with a test's bound on the frames).
template <class Pred> bool Drive(Pred pred, int maxFrames = 4000) {
    // The bound keeps a request that never finishes from hanging the test; callers assert on the
    // result.
    return DriveFramesUntil(pred, maxFrames);
}

inline std::unique_ptr<relaysim::RelaySim>
StartSim(relaysim::CertificateMode mode = relaysim::CertificateMode::Valid) {
    relaysim::Options o;
    o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
    o.hostNames = {"relay-test.sarnevo.test"};
    o.certificate = mode;
    auto sim = std::make_unique<relaysim::RelaySim>(o);
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return one. After a failed start the caller still gets the sim.
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

// Every relay installation points at the sim; the link starts from nothing.
inline void PointAppAt(const relaysim::RelaySim& sim, const std::string& relayNumber) {
    // All four are redirected, so a number of whichever prefix still reaches the sim.
    for (const char* i : kAllInstallations)
        Global::SetRelayHost(i, "127.0.0.1:" + std::to_string(sim.port()));
    Global::SetRelayTrustAnchor(sim.caPath());
    Global::SetKalteroVesmiraID(relayNumber);
}

inline void ForgetLink() {
    ESConnect::Reset();
    // No connection of an earlier test is lent to this one: its exchanges make their own and are
    // checked anew, as in a fresh process (the links keep one set of trust anchors from test to test).
    HttpTransfer::Shutdown();
    ESConnect::sessionKey.clear();
    ESConnect::keyTemp.reset();
    ESConnect::sslCheckState = SSLCheckState::NOT_FINISHED;
    ESConnect::connectTimeoutMs = SARNEVO_RELAY_CONNECT_TIMEOUT_MS;
    ESConnect::totalTimeoutMs = SARNEVO_RELAY_TOTAL_TIMEOUT_MS;
    TransferParams::Clear();
    Global::b3dMode = false;
}

class LinkTest : public ::testing::Test {
protected:
    // Released into a raw static pointer, which TearDownTestSuite deletes. The sim thus outlives
    // the single test.
    static void SetUpTestSuite() { sim_ = StartSim().release(); }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }

    void SetUp() override {
        UseLanguage("de");
        ForgetLink();
        // Faults set by an earlier test would still be active in the shared sim. A new fault
        // switch needs its reset here as well.
        sim().faults.delayMs = 0;
        sim().faults.dropConnection = false;
        sim().faults.http500 = false;
        sim().faults.malformedBody = false;
        sim().faults.authRequired = false;
        sim().faults.insecureHandoff = false;
        sim().faults.nextCommandError = -1;
        sim().faults.relayError = relaysim::RelayError::None;
        sim().faults.photo = relaysim::PhotoMode::Normal;
        sim().faults.expireSessions = false;
        sim().faults.redirect = 0;
        sim().faults.photoDelayMs = 0;
        // Request counts and recorded commands then start from zero in each test.
        sim().ClearObserved();
        demo_ = sim().demo();
        PointAppAt(sim(), demo_.relayNumber);
        engine::SceneManager::CreateEmptyScene("practice-link");
        link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
        RunFrames(1);
    }
    void TearDown() override {
        ForgetLink();
        engine::SceneManager::UnloadAll();
    }

    static relaysim::RelaySim& sim() { return *sim_; }
    bool Idle() {
        // Also true at once if the call returned without starting a request, so it says nothing
        // about success.
        return Drive([] { return !ESConnect::bAlreadyCallingEService; });
    }
    // Every request of the link read (photo and findings clear the busy flag one after the other).
    bool AllRead() {
        return Drive([this] { return link->runningRoutines() == 0; });
    }

    void FetchParticipant() {
        link->GetKalteroUID(Global::GetKalteroVesmiraID());
        // A failed ASSERT leaves only this helper, not the test that called it. The failure is
        // recorded and the caller goes on.
        ASSERT_TRUE(Idle());
    }
    void OpenSession() {
        FetchParticipant();
        ASSERT_TRUE(ESConnect::EServiceSessionOK()) << ESConnect::errMsg;
        link->StartSession(Global::GetKalteroVesmiraID());
        ASSERT_TRUE(Idle());
        ASSERT_TRUE(ESConnect::QorvelSessionOK()) << ESConnect::errMsg;
    }
    void LogIn() {
        OpenSession();
        link->DoLogin(demo_.user, demo_.password);
        ASSERT_TRUE(Idle());
        ASSERT_TRUE(ESConnect::bLoginOK) << ESConnect::errMsg;
    }

    ESConnect* link = nullptr;
    relaysim::DemoAccount demo_;
    inline static relaysim::RelaySim* sim_ = nullptr;
};

} // namespace sarnevo::test
