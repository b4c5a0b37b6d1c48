// The link's transport: what a support log learns when the relay is not reached, the protocol versions
// it refuses, cancelled requests, and the support check run as its own process.
#include "tests/practice/LinkFixture.h"
#include "tests/practice/Messages.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Process.h"

#include "practice/PracticeCheck.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

namespace sarnevo::test {
namespace {

// The credentials are valid, so a failed report points to the transport and not to the login.
PracticeCheckRequest CheckOf(const relaysim::DemoAccount& demo) {
    PracticeCheckRequest r;
    r.relayNumber = demo.relayNumber;
    r.user = demo.user;
    r.password = SecureString(demo.password);
    return r;
}

// A loopback port nobody listens on: bound, then released.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port field is still zero from the initialisation, so the kernel picks a free port and
    // getsockname reads it back. The socket never listens, which is why a connection to that port
    // is refused.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST_F(LinkTest, AnUnreachedRelayIsNamedNextToTheUsersMessage) {
    struct Case {
        const char* name;
        bool closedPort;
        const char* cause;
        const char* lang;
        const char* line; // what the user reads under the message
    };
    const Case cases[] = {
        {"nobody listens", true, "could not connect", "de",
         "Keine Verbindung zum Relay: Verbindung abgelehnt"},
        {"nobody listens", true, "could not connect", "en", "No connection to the relay: connection refused"},
        {"the connection drops", false, "connection lost", "de",
         "Die Verbindung zum Relay brach vor seiner Antwort ab"},
        {"the connection drops", false, "connection lost", "en",
         "The connection to the relay was lost before its answer came"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lang);
        UseLanguage(c.lang);
        const std::string shown = Text("qorvelas_SessionIDTimeout", c.lang);
        ForgetLink();
        if (c.closedPort) {
            for (const char* i : kAllInstallations)
                Global::SetRelayHost(i, "127.0.0.1:" + std::to_string(ClosedPort()));
        }
        sim().faults.dropConnection = !c.closedPort;
        LogCapture log;
        const PracticeCheckReport report = RunPracticeCheck(*link, CheckOf(demo_));
        sim().faults.dropConnection = false;
        PointAppAt(sim(), demo_.relayNumber);

        EXPECT_FALSE(report.ok);
        ASSERT_EQ(report.lines.size(), 1u);
        const std::string expected =
            "participant: error qorvelas_SessionIDTimeout \xe2\x80\x94 " + shown + " (" + c.cause + ": ";
        EXPECT_TRUE(report.lines[0].starts_with(expected)) << report.lines[0];
        EXPECT_EQ(ESConnect::errMsg, shown) << "the message stays as it was";
        EXPECT_EQ(ESConnect::errCause, c.line);
        bool logged = false;
        for (const std::string& line : log.errors)
            logged |= line.find(c.cause) != std::string::npos && line.find("curl ") != std::string::npos &&
                      line.find("qorvelas_SessionIDTimeout") != std::string::npos;
        EXPECT_TRUE(logged) << "the log names the cause, libcurl's code and the message shown";
    }
}

TEST_F(LinkTest, AResetCancelsTheRequestInFlightAndItsAnswerIsNeverRead) {
    LogIn();
    sim().faults.delayMs = 300;
    // Emptied after the login, so that any patient found at the end could only come from the
    // cancelled search.
    ESConnect::patients.clear();
    link->SearchPat("Müller");
    RunFrames(2);
    // Makes sure the reset meets a live exchange; without this the checks below would also pass
    // for a request that never started.
    ASSERT_EQ(HttpTransfer::InFlight(), 1);
    ESConnect::Reset();
    ASSERT_TRUE(AllRead());
    EXPECT_EQ(HttpTransfer::InFlight(), 0) << "the exchange ended instead of waiting for the relay";
    EXPECT_TRUE(ESConnect::patients.empty()) << "the answer belongs to the conversation before the reset";
    // A request cut off by a reset is no error to the user: no flag and no message, and the busy
    // flag is down so that it does not hold back the next call.
    EXPECT_FALSE(ESConnect::bErrorsOccurred);
    EXPECT_TRUE(ESConnect::errMsg.empty());
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    EXPECT_FALSE(ESConnect::EServiceSessionOK());
}

// Linux lists one entry per thread under /proc/self/task, so counting the entries counts the
// threads.
int ThreadsOfThisProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST_F(LinkTest, ShutdownCancelsAndJoinsTheWorkerOfARequestInFlight) {
    LogIn();
    HttpTransfer::Shutdown(); // the worker of the log-in goes
    const int threads = ThreadsOfThisProcess();
    sim().faults.delayMs = 1000;
    link->SearchPat("Müller");
    RunFrames(2);
    ASSERT_EQ(HttpTransfer::InFlight(), 1);
    EXPECT_EQ(ThreadsOfThisProcess(), threads + 1);
    HttpTransfer::Shutdown();
    EXPECT_EQ(HttpTransfer::InFlight(), 0);
    EXPECT_EQ(ThreadsOfThisProcess(), threads) << "no worker is left running";
    ASSERT_TRUE(AllRead());
    EXPECT_TRUE(ESConnect::patients.empty());
    // Exchanges start again after a shutdown (the cancelled request left the busy flag as it was).
    sim().faults.delayMs = 0;
    ESConnect::Reset();
    LogIn();
}

// The relay's connection stays open between requests: searches are requests on it, with no new TCP
// connection, TLS handshake or thread, and none of them waits for another's worker to end.
TEST_F(LinkTest, SearchesGoOverTheOpenConnectionOnTheOneWorker) {
    LogIn();
    sim().ClearObserved();
    const uint64_t tls = HttpTransfer::TlsConnections(), workers = HttpTransfer::WorkersStarted();
    for (int i = 0; i < 8; ++i) {
        link->SearchPat("Müller");
        ASSERT_TRUE(Idle());
        ASSERT_FALSE(ESConnect::patients.empty()) << ESConnect::errMsg;
    }
    EXPECT_EQ(sim().observed().requests, 8);
    EXPECT_EQ(sim().observed().connections, 1) << "every search on the connection of the log-in";
    EXPECT_EQ(HttpTransfer::TlsConnections(), tls) << "no new handshake";
    EXPECT_EQ(HttpTransfer::WorkersStarted(), workers) << "no thread per exchange";
    EXPECT_EQ(ESConnect::sslCheckState.load(), SSLCheckState::OK) << "the verdict of the open connection";
}

// A connection checked against one set of trust anchors is never lent to an exchange with another
// set: that exchange makes its own connection and checks the server again, whether or not the open
// connection is busy.
TEST_F(LinkTest, AnOpenConnectionServesOnlyExchangesWithTheSameTrustAnchors) {
    LogIn(); // leaves a connection to the sim, checked against the sim's own CA
    auto platformOnly = std::make_shared<TrustAnchors>();
    ASSERT_TRUE(platformOnly->BuildStore());
    auto request = [&](std::shared_ptr<const TrustAnchors> anchors) {
        HttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(sim().port()) +
                "/Security/ParticipantService/getParticipant";
        r.body = "{}";
        r.trustAnchors = std::move(anchors);
        return r;
    };
    auto waitDone = [](const HttpTransfer& t) {
        for (int i = 0; i < 200 && !t.isDone(); ++i)
            HttpTransfer::WaitForCompletionAfter(HttpTransfer::CompletionCount(),
                                                 std::chrono::milliseconds(50));
        return t.isDone();
    };
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "the open connection is busy" : "the open connection is idle");
        sim().faults.delayMs = busy ? 400 : 0;
        std::atomic<SSLCheckState> trusted{SSLCheckState::NOT_FINISHED}, refused{SSLCheckState::NOT_FINISHED};
        std::shared_ptr<HttpTransfer> first;
        if (busy) first = HttpTransfer::Start(request(ESConnect::x509Collection), &trusted);
        const uint64_t tls = HttpTransfer::TlsConnections();
        auto other = HttpTransfer::Start(request(platformOnly), &refused);
        ASSERT_TRUE(waitDone(*other));
        EXPECT_FALSE(other->response().has_value()) << "the sim's CA is not among the platform's roots";
        EXPECT_EQ(other->error().cause, "certificate rejected");
        EXPECT_EQ(refused.load(), SSLCheckState::NOT_OK);
        EXPECT_GT(HttpTransfer::TlsConnections(), tls) << "a connection of its own, checked anew";
        if (first) {
            ASSERT_TRUE(waitDone(*first));
            EXPECT_TRUE(first->response().has_value()) << first->error().ToString();
        }
        // The link's own exchanges still get their answers afterwards.
        sim().faults.delayMs = 0;
        auto again = HttpTransfer::Start(request(ESConnect::x509Collection), &trusted);
        ASSERT_TRUE(waitDone(*again));
        EXPECT_TRUE(again->response().has_value()) << again->error().ToString();
    }
}

// --- the support check as the command a practice's support runs ------------------------------------

struct CommandRun {
    // Stays -1 if the program could not be started or waited for, a value that no finished process
    // gives here.
    int exitCode = -1;
    std::vector<std::string> lines;
};

// sarnevo practice-check against the sim, with the demo account's password on stdin; extraEnv adds
// NAME=value entries to the environment.
CommandRun RunCheckCommand(const relaysim::RelaySim& sim, const std::vector<std::string>& extraEnv,
                           const std::vector<std::string>& extraArgs = {}) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sarnevo-check-" + std::to_string(::getpid()) + "-" + std::to_string(sim.port()));
    std::filesystem::create_directories(dir);

    std::vector<std::string> args = {SARNEVO_APP_BINARY,
                                     "practice-check",
                                     "--relay-number",
                                     sim.demo().relayNumber,
                                     "--user",
                                     sim.demo().user,
                                     "--password-stdin",
                                     "--relay-url",
                                     "https://127.0.0.1:" + std::to_string(sim.port()),
                                     "--trust-anchor",
                                     sim.caPath(),
                                     "--assets",
                                     engine::Resources::root().string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::map<std::string, std::string> env = {{"SARNEVO_PREFS", (dir / "prefs.json").string()}};
    for (const std::string& e : extraEnv)
        env[e.substr(0, e.find('='))] = e.substr(e.find('=') + 1);

    const test::Output out = test::RunProgram(args, env, sim.demo().password + "\n");
    EXPECT_FALSE(out.timedOut) << "practice-check did not end";
    CommandRun run;
    run.exitCode = out.exitCode;
    std::istringstream report(out.out);
    for (std::string line; std::getline(report, line);)
        run.lines.push_back(line);
    std::filesystem::remove_all(dir);
    return run;
}

// Under the sanitizers, also: no worker is left running at exit (its TLS state would count as leaked).
TEST_F(LinkTest, PracticeCheckCommandEndsCleanlyAfterEveryStep) {
    // The same search and patient as in the check run in process, so the steps fall on the same
    // indexes, with the findings on 8.
    const CommandRun run = RunCheckCommand(sim(), {}, {"--search", "Weber", "--patient", "1001"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.lines.size(), 9u);
    EXPECT_EQ(run.lines[0], "participant: ok");
    EXPECT_EQ(run.lines[2], "login: ok");
    EXPECT_EQ(run.lines[8], "findings: ok");
}

// A platform whose TLS settings still allow TLS 1.1 (security level 0) does not take the link below 1.2.
TEST(LinkTls, ARelayOfferingOnlyTls11IsRefused) {
    // Uses a sim of its own because the TLS limit is part of the options handed over at
    // construction.
    relaysim::Options o;
    o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
    o.legacyTlsOnly = true;
    relaysim::RelaySim sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const auto conf = std::filesystem::temp_directory_path() /
                      ("sarnevo-legacy-tls-" + std::to_string(::getpid()) + ".cnf");
    std::ofstream(conf) << "openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\nsystem_default = legacy\n"
                           "[legacy]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL=0\n";
    // Only the child gets this OpenSSL configuration. Without it the library's own defaults might
    // refuse TLS 1.1, and the test would pass whatever the link demands.
    const CommandRun run = RunCheckCommand(sim, {"OPENSSL_CONF=" + conf.string()});
    std::filesystem::remove(conf);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_TRUE(run.lines[0].starts_with("participant: error qorvelas_SessionIDTimeout"));
    EXPECT_NE(run.lines[0].find("(TLS handshake failed: "), std::string::npos) << run.lines[0];
    // The handshake ends before any HTTP request, so the relay sees nothing of the participant
    // query or the login.
    EXPECT_EQ(sim.observed().requests, 0);
}

// Only key exchanges with forward secrecy: a relay that offers nothing else is refused in the handshake,
// and the user reads why under the message.
TEST(LinkTls, ARelayWithoutForwardSecrecyIsRefusedAndTheUserIsToldWhy) {
    const struct {
        const char* ciphers;
        bool accepted;
    } cases[] = {
        {"AES128-SHA:AES256-SHA", false},               // static RSA, CBC, SHA-1
        {"AES128-GCM-SHA256:AES256-GCM-SHA384", false}, // static RSA, even with GCM
        {"ECDHE-RSA-AES128-GCM-SHA256", true},          // what current relays offer
        {"ECDHE-RSA-CHACHA20-POLY1305", true},
        {"ECDHE-RSA-AES128-SHA", true}, // forward secret, older cipher: still taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ciphers);
        relaysim::Options o;
        o.dataFile = (engine::Resources::root() / "relaysim" / "practice.json").string();
        o.tls12Ciphers = c.ciphers;
        relaysim::RelaySim sim(o);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        for (const char* lang : {"de", "en"}) {
            UseLanguage(lang);
            ForgetLink();
            PointAppAt(sim, sim.demo().relayNumber);
            engine::SceneManager::CreateEmptyScene("tls");
            auto* link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
            RunFrames(1);
            link->GetKalteroUID(Global::GetKalteroVesmiraID());
            ASSERT_TRUE(Drive([] { return !ESConnect::bAlreadyCallingEService; }));
            if (c.accepted) {
                EXPECT_TRUE(ESConnect::EServiceSessionOK())
                    << ESConnect::errMsg << " " << ESConnect::transportError;
            } else {
                EXPECT_FALSE(ESConnect::EServiceSessionOK());
                EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_SessionIDTimeout", lang));
                EXPECT_EQ(ESConnect::errCause,
                          *lang == 'd' ? "Das Relay bietet kein sicheres Protokoll an, das diese App annimmt"
                                       : "The relay offers no secure protocol this app accepts");
                EXPECT_TRUE(ESConnect::transportError.starts_with("TLS handshake failed"))
                    << ESConnect::transportError;
                EXPECT_EQ(sim.observed().requests, 0);
            }
            ForgetLink();
            engine::SceneManager::UnloadAll();
        }
    }
}

} // namespace
} // namespace sarnevo::test
