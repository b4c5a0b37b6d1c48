// How the link classifies what comes back: practice-server codes, relay error objects, broken answers,
// dead relays and rejected certificates, in both languages.
#include "tests/practice/LinkFixture.h"
#include "tests/practice/Messages.h"

namespace sarnevo::test {
namespace {

// Each loop hands its entry both to UseLanguage, which sets the language the link words errMsg in,
// and to Text, which gives the expected wording. The two have to agree, or the comparison fails.
const char* kLanguages[] = {"de", "en"};

// Codes 1 to 3 keep the practice session and the login, codes 4 to 6 end both. The participant
// known to the relay survives all six, so after code 5, for example, a new StartSession is due but
// no new participant fetch.
TEST_F(LinkTest, PracticeServerCodesGiveTheirMessageAndEndTheSessionWhereTheyMust) {
    struct Case {
        int code;
        const char* key;
        bool endsSession;
    };
    const Case cases[] = {{1, "qorvelas_InputMissing", false},     {2, "qorvelas_QueryEmpty", false},
                          {3, "qorvelas_VXNumberUnknown", false},  {4, "qorvelas_LoginWrong", true},
                          {5, "qorvelas_SessionsIDUnknown", true}, {6, "qorvelas_SessionIDTimeout", true}};
    for (const char* lang : kLanguages) {
        UseLanguage(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lang) + " code " + std::to_string(c.code));
            // The case before leaves its planted patient and possibly an ended session behind. The
            // count of 1 further down holds only if this restart empties the list.
            ForgetLink();
            LogIn();
            // With one row planted, the size afterwards tells the outcomes apart: 1 means the list
            // was left alone, 0 that the error cleared it, 2 or more that the failed search added
            // rows.
            ESConnect::patients.emplace_back("Alt", "Eintrag", "01.01.1970", "1");
            // Set after LogIn, because the startsession and login commands sent there would
            // otherwise meet the planted code before the search does.
            sim().faults.nextCommandError = c.code;
            link->SearchPat("Müller");
            ASSERT_TRUE(Idle());
            EXPECT_TRUE(ESConnect::bErrorsOccurred);
            EXPECT_EQ(ESConnect::errMsg, Text(c.key, lang));
            EXPECT_EQ(ESConnect::patients.size(), 1u) << "an error adds nothing";
            EXPECT_EQ(ESConnect::bLoginOK, !c.endsSession);
            EXPECT_EQ(ESConnect::QorvelSessionOK(), !c.endsSession);
            EXPECT_TRUE(ESConnect::EServiceSessionOK());
        }
    }
}

// No code is planted here: each step brings about the situation itself, and the expected text
// shows which code came back. All steps share one link, so a step that ends the session makes the
// next one open it again.
TEST_F(LinkTest, TheStandInAnswersWithTheCodesOfRealSituations) {
    OpenSession();
    link->DoLogin(demo_.user, "falsch");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_LoginWrong", "de"));

    OpenSession();
    link->StartSession("920999"); // not this practice's number
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_VXNumberUnknown", "de"));

    // 920999 was just an argument to StartSession. LogIn takes its number from Global, which still
    // holds the demo number.
    LogIn();
    link->SearchPat("");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_InputMissing", "de"));
    link->SearchPat("Zyx");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_QueryEmpty", "de"));
    EXPECT_TRUE(ESConnect::bLoginOK) << "no matches leaves the login intact";

    sim().faults.expireSessions = true;
    link->SearchPat("Weber");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_SessionIDTimeout", "de"));
    // Switched off before the LogIn below, which needs a session that stays alive.
    sim().faults.expireSessions = false;

    LogIn();
    // The id is swapped while bLoginOK stays true, so the search still goes out and it is the
    // practice server that finds the id unknown.
    ESConnect::sessionID = "0000";
    link->SearchPat("Weber");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_SessionsIDUnknown", "de"));
}

// The same kind of relay error is met at three stages, the participant fetch, the session start
// and the login, because what the user reads and what state is lost depend on the stage.
TEST_F(LinkTest, RelayErrorObjectsInBothLanguages) {
    for (const char* lang : kLanguages) {
        UseLanguage(lang);
        SCOPED_TRACE(lang);

        // Unknown relay number at the participant fetch.
        ForgetLink();
        Global::SetKalteroVesmiraID("920777");
        FetchParticipant();
        EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_VXNumberUnknown", lang));
        EXPECT_TRUE(ESConnect::bErrorsOccurred);
        EXPECT_FALSE(ESConnect::EServiceSessionOK());
        // FetchParticipant and OpenSession read the number from Global, so the demo number has to
        // be back before the cases below and before the next language.
        Global::SetKalteroVesmiraID(demo_.relayNumber);

        struct Case {
            relaysim::RelayError error;
            std::string message;
        };
        // OtherWithMessage expects the relay's own German sentence in both languages, since that
        // text is passed through. The other three are worded from the message tables of the
        // current language.
        const Case cases[] = {
            {relaysim::RelayError::ParticipantNotFound, Text("qorvelas_VXNumberUnknown", lang)},
            {relaysim::RelayError::PushTimeout, Text("timeOut", lang)},
            {relaysim::RelayError::OtherWithMessage, "Relay wird gewartet"},
            {relaysim::RelayError::OtherWithoutMessage, Text("unknownError", lang)}};
        for (const Case& c : cases) {
            ForgetLink();
            FetchParticipant();
            // Nothing clears this between the cases, and the OpenSession after the loop asserts
            // success, so the test relies on a planted relay error being spent by the StartSession
            // it was meant for.
            sim().faults.relayError = c.error;
            link->StartSession(demo_.relayNumber);
            ASSERT_TRUE(Idle());
            EXPECT_EQ(ESConnect::errMsg, c.message);
            EXPECT_TRUE(ESConnect::bErrorsOccurred);
            EXPECT_FALSE(ESConnect::QorvelSessionOK());
        }
        // The login reader classifies the missing answer: reset and the text of "timeOut".
        ForgetLink();
        OpenSession();
        // At the session start this error showed the relay's sentence. At the login it gives the
        // general text, and the participant is lost as well.
        sim().faults.relayError = relaysim::RelayError::OtherWithMessage;
        link->DoLogin(demo_.user, demo_.password);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(ESConnect::errMsg, Text("timeOut", lang));
        EXPECT_FALSE(ESConnect::EServiceSessionOK());
    }
}

// The relay knows this number, so the participant fetch succeeds; it is the practice behind it
// that does not answer. PointAppAt sent all installations to the sim, so the 940 prefix still ends
// up there.
TEST_F(LinkTest, AnOfflinePracticeEndsInThePushTimeout) {
    Global::SetKalteroVesmiraID("940017");
    FetchParticipant();
    ASSERT_TRUE(ESConnect::EServiceSessionOK());
    link->StartSession("940017");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("timeOut", "de"));
}

TEST_F(LinkTest, NoResponseAndBrokenAnswersEndInAMessageAndAClearBusyFlag) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        bool onCommand; // the fault hits the open-session command instead of the participant fetch
        const char* key;
    };
    // The message depends on the stage and on whether anything arrived. On the participant fetch,
    // no answer gives the session timeout text and an unreadable one gives timeOut; on a command,
    // the same unreadable answer gives unknownError.
    const Case cases[] = {
        {"relay slower than the time limit",
         [] {
             // The answer would take 1500 ms against a limit of 300 ms, so the link gives up well
             // before it comes.
             ESConnect::totalTimeoutMs = 300;
             sim().faults.delayMs = 1500;
         },
         false, "qorvelas_SessionIDTimeout"},
        {"dropped connection", [] { sim().faults.dropConnection = true; }, false,
         "qorvelas_SessionIDTimeout"},
        {"HTTP 500 with a text body", [] { sim().faults.http500 = true; }, false, "timeOut"},
        {"participant record cut short", [] { sim().faults.malformedBody = true; }, false, "timeOut"},
        {"command answer that does not open", [] { sim().faults.malformedBody = true; }, true,
         "unknownError"},
        {"HTTP 500 on a command", [] { sim().faults.http500 = true; }, true, "unknownError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetLink();
        // Run by hand between cases: it clears the faults, restores the time limits and makes a
        // new link. Without it a case would inherit, say, the 300 ms limit or a http500 still
        // switched on.
        SetUp();
        if (c.onCommand) FetchParticipant();
        // The fault goes in last, since a command case needs its participant fetched undisturbed.
        c.fault();
        if (c.onCommand)
            link->StartSession(demo_.relayNumber);
        else
            link->GetKalteroUID(demo_.relayNumber);
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(ESConnect::bErrorsOccurred);
        EXPECT_EQ(ESConnect::errMsg, Text(c.key, "de"));
        EXPECT_FALSE(ESConnect::QorvelSessionOK());
        sim().faults.delayMs = 0;
    }
}

// A search answer that cannot be read costs the login and the patient list, unlike the
// practice-server codes 1 to 3, after which both stay.
TEST_F(LinkTest, ABrokenSearchAnswerResetsTheLinkWithTheTimeOutText) {
    LogIn();
    sim().faults.malformedBody = true;
    link->SearchPat("Müller");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ESConnect::errMsg, Text("timeOut", "de"));
    EXPECT_FALSE(ESConnect::bLoginOK);
    EXPECT_TRUE(ESConnect::patients.empty());
}

TEST_F(LinkTest, PhotosThatCannotBeUsedLeaveNoPhotoButTheFindingsArrive) {
    const relaysim::PhotoMode modes[] = {relaysim::PhotoMode::NotAnImage, relaysim::PhotoMode::TooLarge,
                                         relaysim::PhotoMode::NotBase64};
    // Whichever answer comes first, the findings' outcome is the findings' own.
    for (auto mode : modes)
        for (const int photoDelayMs : {0, 300}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + (photoDelayMs ? ", photo last" : ""));
            ForgetLink();
            LogIn();
            sim().faults.photo = mode;
            // With 0 the two answers come in whatever order they happen to; with 300 ms the photo
            // is the later one, so its failure arrives after the findings were already accepted.
            sim().faults.photoDelayMs = photoDelayMs;
            link->GetPatBefundData(1001);
            // Idle would not do here: the first answer read clears the busy flag while the photo
            // may still be under way.
            ASSERT_TRUE(AllRead());
            EXPECT_FALSE(ESConnect::bAlreadyCallingEService);
            EXPECT_EQ(TransferParams::patImg, nullptr);
            EXPECT_TRUE(TransferParams::bPatMode);
            EXPECT_TRUE(TransferParams::param1.starts_with("6|0||"));
            EXPECT_FALSE(ESConnect::bErrorsOccurred) << ESConnect::errMsg;
            EXPECT_EQ(ESConnect::errMsg, "");
            EXPECT_FALSE(ESConnect::photoError.empty())
                << "the photo's trouble is kept for the log and support";
        }
}

// SetUp emptied TransferParams, so the hand-over "as it was" is an empty one, and 3D mode must
// stay off too.
TEST_F(LinkTest, AnErrorInTheFindingsLeavesTheHandOverAsItWas) {
    LogIn();
    link->GetPatBefundData(99999); // no such patient
    ASSERT_TRUE(AllRead());
    EXPECT_EQ(ESConnect::errMsg, Text("qorvelas_QueryEmpty", "de"));
    EXPECT_FALSE(TransferParams::bPatMode);
    EXPECT_TRUE(TransferParams::param1.empty());
    EXPECT_FALSE(Global::b3dMode);
}

// Built without the LinkTest fixture, whose one sim has a valid certificate. Each mode needs a sim
// of its own, so the set-up steps are repeated here by hand.
TEST(LinkCertificates, ARejectedCertificateGivesSslCheckFailed) {
    const relaysim::CertificateMode modes[] = {relaysim::CertificateMode::UnknownAuthority,
                                               relaysim::CertificateMode::WrongHostName};
    for (auto mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        UseLanguage("en");
        ForgetLink();
        auto sim = StartSim(mode);
        PointAppAt(*sim, sim->demo().relayNumber);
        engine::SceneManager::CreateEmptyScene("practice-certificates");
        auto* link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
        RunFrames(1);
        link->GetKalteroUID(sim->demo().relayNumber);
        ASSERT_TRUE(Drive([] { return !ESConnect::bAlreadyCallingEService; }));
        EXPECT_EQ(ESConnect::sslCheckState.load(), SSLCheckState::NOT_OK);
        EXPECT_TRUE(ESConnect::bErrorsOccurred);
        EXPECT_EQ(ESConnect::errMsg, Text("sslCheckFailed", "en"));
        EXPECT_EQ(sim->observed().requests, 0) << "nothing reaches a server we do not trust";
        // While the verdict stands, every classification says so.
        EXPECT_EQ(ESConnect::HandleErrors(Json{{"error", 0}}, "test"), Text("sslCheckFailed", "en"));
        // The verdict is static. Left at NOT_OK it would turn the messages of the next mode and of
        // later tests into sslCheckFailed.
        ForgetLink();
        engine::SceneManager::UnloadAll();
    }
}

} // namespace
} // namespace sarnevo::test
