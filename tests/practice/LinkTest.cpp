// The link end to end against relay-sim: participant, session, login, search pages, photo and findings.
#include "tests/practice/LinkFixture.h"

#include "practice/Base64.h"
#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <unistd.h>

namespace sarnevo::test {
namespace {

// One visit from start to end on a single link. Every stage needs what the one before it stored in
// ESConnect (key, session id, login, patient list), so the checks stand between the stages and the
// order cannot be changed.
TEST_F(LinkTest, WholeSequenceFromParticipantToTheHandOver) {
    FetchParticipant();
    EXPECT_EQ(ESConnect::kalteroUid, "5d1e0c7a-3b42-4f7e-9a61-2c8f0e4b9d13");
    EXPECT_EQ(ESConnect::sessionKey.size(), 32u);
    EXPECT_EQ(link->kalteroServer, "https://127.0.0.1:" + std::to_string(sim().port()));
    auto seen = sim().observed();
    EXPECT_EQ(seen.contentType, "text/plain");
    EXPECT_EQ(seen.accept, "application/json");
    EXPECT_NE(seen.acceptEncoding.find("gzip"), std::string::npos);
    EXPECT_EQ(seen.userAgent, "Sarnevo3D/" + Global::version) << "the version the information page shows";

    link->StartSession(demo_.relayNumber);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(ESConnect::QorvelSessionOK()) << ESConnect::errMsg;
    // seen is a copy taken after the participant fetch, so it has to be read again to show the
    // startsession exchange.
    seen = sim().observed();
    EXPECT_EQ(seen.lastCommand, "startsession?vxnumber=" + demo_.relayNumber);
    EXPECT_NE(seen.cookie.find("VESMIRA_ROUTE="), std::string::npos) << "the relay's cookie comes back";

    Global::bShowKalteroAd = true;
    link->DoLogin(demo_.user, demo_.password);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(ESConnect::bLoginOK) << ESConnect::errMsg;
    EXPECT_TRUE(Global::GetQorvelLoginOk());
    EXPECT_EQ(sim().observed().lastCommand,
              "login?sessionid=" + ESConnect::sessionID + "&user=demo&password=" + demo_.password);

    // Thirteen patients share the surname: a full page and a second one.
    link->SearchPat("Müller");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, "");
    ASSERT_EQ(ESConnect::patients.size(), 10u);
    // A single word goes into patname and leaves patvorname empty. The umlaut's two UTF-8 bytes,
    // C3 and BC, travel as %C3%BC.
    EXPECT_EQ(sim().observed().lastCommand, "searchpat?sessionId=" + ESConnect::sessionID +
                                                "&patname=M%C3%BCller&patvorname=&maxcount=10&offset=0");
    // The caller moves the window, not the link: the offset goes from 0 to 10, and the second
    // answer adds its 3 rows to the 10 already held. A search that replaced the list would leave
    // 3.
    ESConnect::offset += Global::searchMaxCount;
    link->SearchPat("Müller");
    ASSERT_TRUE(Idle());
    ASSERT_EQ(ESConnect::patients.size(), 13u);
    EXPECT_TRUE(std::all_of(ESConnect::patients.begin(), ESConnect::patients.end(),
                            [](const PatData& p) { return p.lastName == "Müller"; }));
    // The check runs across the seam between rows 10 and 11, so a second page that began again at
    // the first name would show up here.
    EXPECT_TRUE(std::is_sorted(ESConnect::patients.begin(), ESConnect::patients.end(),
                               [](auto& a, auto& b) { return a.firstName < b.firstName; }));

    const auto hans = std::find_if(ESConnect::patients.begin(), ESConnect::patients.end(),
                                   [](const PatData& p) { return p.firstName == "Hans"; });
    ASSERT_NE(hans, ESConnect::patients.end());
    EXPECT_EQ(hans->gebDat, "01.02.1960");
    const int id = std::stoi(hans->id);
    // Emptied so that the wait below cannot be satisfied by anything left from before.
    TransferParams::Clear();
    link->GetPatBefundData(id);
    // Photo and findings are two answers in no fixed order, and the busy flag clears after the
    // first. So the wait asks for the results of both as well.
    ASSERT_TRUE(Drive([] {
        return !ESConnect::bAlreadyCallingEService && TransferParams::patImg != nullptr &&
               TransferParams::bPatMode;
    }));
    EXPECT_EQ(ESConnect::errMsg, "");
    EXPECT_EQ(TransferParams::paramWindowTitle, "Hans Müller, *01.02.1960, #" + std::to_string(id));
    // The frame "6|0||" plus the closing "||" makes 7 characters, so a size above 10 means at
    // least 4 characters of findings lie in between.
    for (const std::string* p : {&TransferParams::param1, &TransferParams::param2, &TransferParams::param3}) {
        EXPECT_TRUE(p->starts_with("6|0||")) << *p;
        EXPECT_GT(p->size(), 10u);
        EXPECT_TRUE(p->ends_with("||"));
    }
    EXPECT_NE(TransferParams::param1, TransferParams::param2);
    EXPECT_EQ(TransferParams::patImg->width(), Global::iPatImgWidth);
    EXPECT_EQ(TransferParams::patImg->height(), Global::iPatImgHeight);
    EXPECT_TRUE(Global::b3dMode);
    // lastCommand would show just the later of the two requests; the whole list is needed to see
    // that photo and findings were each asked for exactly once.
    const auto commands = sim().observed().commands;
    const auto count = [&](const std::string& prefix) {
        return std::count_if(commands.begin(), commands.end(),
                             [&](auto& c) { return c.starts_with(prefix); });
    };
    EXPECT_EQ(count("getpatfoto?sessionId=" + ESConnect::sessionID + "&patnr=" + std::to_string(id) +
                    "&maxwidth=105&maxheight=200"),
              1);
    EXPECT_EQ(count("getpatbefunddata?sessionId=" + ESConnect::sessionID + "&patnr=" + std::to_string(id)),
              1);
}

TEST_F(LinkTest, FemalePatientsGetTheFemaleHead) {
    LogIn();
    // The first name narrows the search: the surname alone finds thirteen patients, both words
    // together find one.
    link->SearchPat("Maria Müller");
    ASSERT_TRUE(Idle());
    ASSERT_EQ(ESConnect::patients.size(), 1u);
    link->GetPatBefundData(std::stoi(ESConnect::patients[0].id));
    ASSERT_TRUE(Drive([] { return !ESConnect::bAlreadyCallingEService && TransferParams::bPatMode; }));
    // The second field is 1 here, where Hans Müller in the sequence test has 0.
    EXPECT_TRUE(TransferParams::param1.starts_with("6|1||"));
    EXPECT_TRUE(TransferParams::paramWindowTitle.starts_with("Maria Müller, *"));
}

// Commands given while one is running are dropped, not queued. A single GetPatBefundData sends two
// commands, photo and findings, hence the 2 below, both for patient 1001.
TEST_F(LinkTest, SecondCommandWhileBusySendsNothing) {
    LogIn();
    const size_t before = sim().observed().commands.size();
    link->GetPatBefundData(1001);
    link->GetPatBefundData(1002);
    link->SearchPat("Schmidt");
    link->StartSession(demo_.relayNumber);
    link->DoLogin("demo", "other");
    ASSERT_TRUE(AllRead());
    const auto commands = sim().observed().commands;
    ASSERT_EQ(commands.size(), before + 2);
    EXPECT_NE(commands[before].find("patnr=1001"), std::string::npos);
    EXPECT_NE(commands[before + 1].find("patnr=1001"), std::string::npos);
    // A dropped call must not leave its number behind either, or the answers for 1001 would be
    // taken for those of patient 1002.
    EXPECT_EQ(link->currPatId, 1001);
}

TEST_F(LinkTest, ResetLeadsToANewParticipantFetchAndKey) {
    LogIn();
    // Key and public key are copied out now, because the second LogIn replaces both and there
    // would be nothing left to compare with.
    const SecureBytes firstKey = ESConnect::sessionKey;
    const Bytes firstEphemeral = Crypto::PublicKeyDer(ESConnect::keyTemp.get());
    const int requests = sim().observed().requests;

    ESConnect::Reset();
    EXPECT_FALSE(ESConnect::EServiceSessionOK());
    EXPECT_FALSE(ESConnect::QorvelSessionOK());
    EXPECT_FALSE(ESConnect::bLoginOK);
    EXPECT_EQ(ESConnect::sessionKey, firstKey) << "the key stays until the next fetch";

    LogIn();
    // Three exchanges: participant fetch, startsession and login. If Reset had kept the
    // participant, the fetch would be skipped and there would be two.
    EXPECT_EQ(sim().observed().requests, requests + 3);
    EXPECT_NE(ESConnect::sessionKey, firstKey);
    EXPECT_NE(Crypto::PublicKeyDer(ESConnect::keyTemp.get()), firstEphemeral);
}

TEST_F(LinkTest, TheParticipantIsFetchedOnlyOnceWhileKnown) {
    FetchParticipant();
    const int requests = sim().observed().requests;
    link->GetKalteroUID(demo_.relayNumber);
    // Checked before any frame runs: the call returned without starting a request. The frames
    // after it give a late request the chance to show itself in the count.
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    RunFrames(3);
    EXPECT_EQ(sim().observed().requests, requests);
}

TEST_F(LinkTest, PasswordsCannotChangeTheCommand) {
    OpenSession();
    // A password that tries to bring its own user along is just a wrong password.
    link->DoLogin("nobody", "x&user=demo&password=" + demo_.password);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(ESConnect::bLoginOK);
    EXPECT_EQ(ESConnect::errMsg, "Die Anmeldedaten sind nicht korrekt.");
    // The command's own user parameter reads nobody, so "&user=demo" could appear in it only if
    // the password's '&' had gone out unescaped.
    EXPECT_EQ(sim().observed().lastCommand.find("&user=demo"), std::string::npos);

    // A real password with '&' and '#' works.
    OpenSession();
    // Unescaped, '&' would begin a new parameter and '#' a fragment, so a login that succeeds
    // shows that both characters reached the practice whole.
    link->DoLogin("dr.berger", "Praxis#42&x");
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(ESConnect::bLoginOK) << ESConnect::errMsg;
}

TEST_F(LinkTest, HostRewriteKeepsTheUrlsNameForHostHeaderAndTls) {
    FetchParticipant();
    const std::string port = std::to_string(sim().port());
    // The test relay's name does not resolve; the demo number sends the connection to the demo relay.
    Global::SetRelayHost("test", "relay-test.sarnevo.test:" + port);
    // Overwritten after the fetch, which had set it to the loopback address. From here the URL
    // names the test relay while the connection goes to the demo number's host. Success also shows
    // that the certificate was checked against the URL's name, the one StartSim puts into
    // hostNames.
    link->kalteroServer = "https://relay-test.sarnevo.test:" + port;
    link->StartSession(demo_.relayNumber);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(ESConnect::QorvelSessionOK()) << ESConnect::errMsg;
    const auto seen = sim().observed();
    EXPECT_EQ(seen.host, "relay-test.sarnevo.test:" + port);
    // The Host header carries the port, the TLS server name does not.
    EXPECT_EQ(seen.sni, "relay-test.sarnevo.test");
    EXPECT_EQ(ESConnect::sslCheckState.load(), SSLCheckState::OK);
}

// Each installation gets a host with its own name in it, so the resulting address tells which one
// was picked. The next SetUp points them all back at the sim.
TEST_F(LinkTest, RelayInstallationFollowsTheNumbersPrefix) {
    for (const char* i : kAllInstallations)
        Global::SetRelayHost(i, std::string(i) + ".relay.example:8443");
    struct Case {
        const char* number;
        const char* server;
    };
    // Incomplete numbers are covered too: 9 and 91 already count as development. 930 begins with a
    // 9 but has no installation of its own, so it falls to production just like 123.
    const Case cases[] = {{"911", "development"}, {"9", "development"}, {"91", "development"},
                          {"920", "demo"},        {"940", "test"},      {"930", "production"},
                          {"123", "production"}};
    for (const Case& c : cases) {
        Global::SetKalteroVesmiraID(c.number);
        link->GetKalteroServer();
        EXPECT_EQ(link->kalteroServer, std::string("https://") + c.server + ".relay.example:8443")
            << c.number;
    }
}

// When the relay asks for authentication, the link posts a form and reads the form's answer in
// place of the one it was waiting for. The caller sees an ordinary success.
TEST_F(LinkTest, AuthenticationHandOffSendsTheFormAndReadsItsAnswer) {
    sim().faults.authRequired = true;
    FetchParticipant();
    EXPECT_TRUE(ESConnect::EServiceSessionOK()) << ESConnect::errMsg;
    const auto seen = sim().observed();
    EXPECT_EQ(seen.formPosts, 1);
    EXPECT_EQ(seen.lastForm, "app_id=qorvel.online&app_version=1.0&app_platform=iOS&locale=de_DE&device_id=");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");

    // On a command too: the answer of the form is decrypted as the command's answer.
    sim().faults.authRequired = true;
    link->StartSession(demo_.relayNumber);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(ESConnect::QorvelSessionOK()) << ESConnect::errMsg;
    // The observations were not cleared in between, so 2 is one form for the participant fetch and
    // one for the command.
    EXPECT_EQ(sim().observed().formPosts, 2);
}

TEST_F(LinkTest, HandOffToAPlainHttpAddressIsNotFollowed) {
    sim().faults.authRequired = true;
    sim().faults.insecureHandoff = true;
    FetchParticipant();
    // The link must stop before posting: a count of 1 would mean the form had gone out
    // unencrypted. The fetch then fails like one without an answer.
    EXPECT_EQ(sim().observed().formPosts, 0);
    EXPECT_FALSE(ESConnect::EServiceSessionOK());
    EXPECT_TRUE(ESConnect::bErrorsOccurred);
    EXPECT_EQ(ESConnect::errMsg, "Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.");
}

TEST_F(LinkTest, RedirectsAreFollowedToHttpsOnly) {
    sim().faults.redirect = 1;
    FetchParticipant();
    EXPECT_TRUE(ESConnect::EServiceSessionOK()) << ESConnect::errMsg;
    // The first request and the one to the redirect's target.
    EXPECT_EQ(sim().observed().requests, 2);

    // Both resets are needed: with the participant still known the next fetch would send nothing,
    // and with the old observations kept the count of 1 below would start from 2.
    ForgetLink();
    sim().ClearObserved();
    sim().faults.redirect = 2;
    FetchParticipant();
    EXPECT_FALSE(ESConnect::EServiceSessionOK());
    EXPECT_EQ(ESConnect::errMsg, "Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.");
    // The original request alone; the second redirect's target was not asked.
    EXPECT_EQ(sim().observed().requests, 1);
}

// The busy flag is static and outlives the link, while the routine waiting for the answer ends
// with the scene. If the flag stayed set, the next scene's link would refuse every command.
TEST_F(LinkTest, ALinkThatEndsMidRequestLeavesTheBusyFlagClear) {
    LogIn();
    sim().faults.delayMs = 200;
    link->SearchPat("Müller");
    // Two frames get the request going; the 200 ms delay keeps its answer away until the scene has
    // changed.
    RunFrames(2);
    ASSERT_TRUE(ESConnect::bAlreadyCallingEService);
    // The component behind link is gone after this line, so the pointer must not be used again in
    // this test.
    engine::SceneManager::CreateEmptyScene("next-scene"); // the search page's scene ends
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    sim().faults.delayMs = 0;
}

TEST_F(LinkTest, NothingSecretReachesTheLog) {
    LogCapture log;
    OpenSession();
    // A wrong password with '&' in it. The list below looks for "geheim" alone, which would be
    // found whether the rest was logged plain or escaped.
    link->DoLogin(demo_.user, "geheim&1");
    ASSERT_TRUE(Idle());
    LogIn();
    const std::string key = Base64::Encode(ESConnect::sessionKey);
    // Read before the broken search, which resets the link. An id emptied by then would be found
    // in every line, since searching for an empty string succeeds at position 0.
    const std::string uid = ESConnect::kalteroUid, session = ESConnect::sessionID;
    // The failing path is covered on purpose: an answer that cannot be read is where a log line
    // would most easily quote the command or its content.
    sim().faults.malformedBody = true;
    link->SearchPat("Müller");
    ASSERT_TRUE(Idle());
    sim().faults.malformedBody = false;
    // Without any captured line the loop would check nothing and still pass.
    EXPECT_FALSE(log.lines.empty());
    for (const std::string& line : log.lines) {
        for (const std::string& secret : {demo_.password, std::string("geheim"), key, uid, session})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find("searchpat?"), std::string::npos) << line;
    }
}

// Holding the photo back 300 ms fixes the order. The findings alone set the hand-over and 3D mode,
// and the photo is filled in afterwards.
TEST_F(LinkTest, FindingsBeforeThePhotoOpenTheViewAndThePhotoFollows) {
    LogIn();
    sim().faults.photoDelayMs = 300;
    link->GetPatBefundData(1001);
    ASSERT_TRUE(Drive([] { return TransferParams::bPatMode; }));
    EXPECT_TRUE(Global::b3dMode);
    EXPECT_EQ(TransferParams::patImg, nullptr);
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService) << "the first answer read clears the busy flag";
    // The busy flag is already clear at this point, so just the count of running routines tells
    // when the photo has been read.
    ASSERT_TRUE(AllRead());
    EXPECT_NE(TransferParams::patImg, nullptr);
}

// Once a session key exists, neither a core dump nor another process of the user can read it.
TEST_F(LinkTest, WhileASessionKeyIsHeldTheProcessCannotBeDumped) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build leaves the process open to its leak checker";
#endif
    // An earlier test in the same process may already have switched dumping off. Switching it on
    // first makes the 0 below the work of this fetch.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
    FetchParticipant();
    ASSERT_FALSE(ESConnect::sessionKey.empty());
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

// The first switch into 3D replaces the scene, and with it the link and its requests in flight: a photo
// that comes after the findings is asked for again by the head scene's link.
TEST_F(LinkTest, APhotoLaterThanTheFindingsShowsAfterTheFirstSwitchInto3D) {
    const std::string savedHead = Global::LvlHead;
    Global::LvlHead = "head-for-the-photo-test"; // a head scene of its own: just the new link
    engine::SceneManager::RegisterScene(Global::LvlHead, [](engine::Scene&) {
        engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
    });
    Global::bIn3DScene = false;
    LogIn();
    // The delay has to outlast the scene change, so that the first link goes while its photo
    // request is still open.
    sim().faults.photoDelayMs = 400;
    link->GetPatBefundData(1001);
    ASSERT_TRUE(Drive([] { return engine::SceneManager::GetActiveScene()->name() == Global::LvlHead; }));
    EXPECT_TRUE(TransferParams::bPatMode);
    EXPECT_EQ(TransferParams::patImg, nullptr) << "the photo was still on its way";
    ASSERT_TRUE(Drive([] { return TransferParams::patImg != nullptr; })) << ESConnect::errMsg;
    EXPECT_EQ(TransferParams::patImg->width(), Global::iPatImgWidth);
    EXPECT_TRUE(TransferParams::bPatMode) << "the hand-over stays as the findings made it";
    EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
    const auto commands = sim().observed().commands;
    // One request from the link that went with the old scene and one from the head scene's link.
    // With 1, the photo would have come from the first request after all.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const std::string& c) { return c.starts_with("getpatfoto?"); }),
              2);
    // The fixture's own link went with the scene; TearDown unloads what is there now.
    link = nullptr;
    Global::LvlHead = savedHead;
}

// A practice whose patient numbers reach the ends of what an int holds.
class ExtremeNumbersTest : public LinkTest {
protected:
    // Replaces the base suite's set-up but fills the same inherited sim_, so the base SetUp and
    // its helpers work unchanged with the other data file.
    static void SetUpTestSuite() {
        std::ifstream in(engine::Resources::root() / "relaysim" / "practice.json");
        nlohmann::json data = nlohmann::json::parse(in);
        for (const char* number : {"-2147483648", "2147483647"})
            data["practices"][0]["patients"].push_back({{"patnr", number},
                                                        {"patname", "Grenz"},
                                                        {"patvorname", number},
                                                        {"gebdatum", "01.01.1970"},
                                                        {"sex", "w"},
                                                        {"findings", -1}});
        // The process id keeps test processes that run at the same time from writing to one file.
        file_ = std::filesystem::temp_directory_path() /
                ("relay-extreme-" + std::to_string(::getpid()) + ".json");
        // The temporary stream is closed at the end of this statement, so the sim finds the
        // complete file when it starts.
        std::ofstream(file_) << data.dump();
        relaysim::Options o;
        o.dataFile = file_.string();
        sim_ = new relaysim::RelaySim(o);
        std::string error;
        EXPECT_TRUE(sim_->Start(&error)) << error;
    }
    static void TearDownTestSuite() {
        // The sim is stopped before its data file is removed.
        LinkTest::TearDownTestSuite();
        std::filesystem::remove(file_);
    }
    inline static std::filesystem::path file_;
};

// Every scene's link loads the trust anchors anew. Made of the same bytes, the set built before is kept
// (building one reads the platform's whole bundle); another anchor file, or the same file with other
// bytes, makes a new set that holds what the file now holds.
TEST_F(LinkTest, ALinkMadeAgainKeepsTheTrustAnchorsUnlessTheirBytesChanged) {
    // Does what a scene change does and returns the set the new link ended up with. The
    // comparisons below are of pointers: equal means the same set was kept, not one with equal
    // contents.
    auto relink = [&] {
        engine::SceneManager::CreateEmptyScene("practice-link-again");
        link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
        RunFrames(1);
        return ESConnect::x509Collection;
    };
    const auto first = ESConnect::x509Collection;
    ASSERT_TRUE(first && first->store());
    EXPECT_EQ(relink(), first);

    std::string ca;
    ASSERT_TRUE(engine::ReadFileBytes(sim().caPath(), ca));
    const auto file = std::filesystem::path(testing::TempDir()) / "anchors-changing.pem";
    auto write = [&](const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    // The same bytes as the first anchor file, so the path is the one thing that differs.
    write(ca);
    Global::SetRelayTrustAnchor(file.string());
    const auto otherFile = relink();
    EXPECT_NE(otherFile, first) << "another file is another input";
    EXPECT_EQ(relink(), otherFile);
    write(ca + ca);
    const auto grown = relink();
    ASSERT_TRUE(grown && grown->store());
    EXPECT_NE(grown, otherFile) << "the file's bytes changed";
    // The file now holds its certificate twice and size() counts both, while the platform's part
    // is unchanged; hence exactly one more.
    EXPECT_EQ(grown->size(), otherFile->size() + 1);
    Global::SetRelayTrustAnchor(sim().caPath());
}

// INT_MIN has no positive counterpart in an int, so code that negates the number, or keeps an end
// of the range as a mark for "no patient", fails here.
TEST_F(ExtremeNumbersTest, PatientsAtTheEndsOfTheNumberRangeOpenWithTheirPhoto) {
    LogIn();
    for (const int id : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        // Otherwise the photo and title of the first round could satisfy the checks of the second.
        TransferParams::Clear();
        link->GetPatBefundData(id);
        ASSERT_TRUE(AllRead());
        EXPECT_TRUE(TransferParams::bPatMode) << ESConnect::errMsg;
        EXPECT_NE(TransferParams::patImg, nullptr);
        // The set-up uses the number as the first name too, so the title begins and ends with it:
        // "-2147483648 Grenz, *01.01.1970, #-2147483648".
        EXPECT_EQ(TransferParams::paramWindowTitle,
                  std::to_string(id) + " Grenz, *01.01.1970, #" + std::to_string(id));
    }
}

} // namespace
} // namespace sarnevo::test
