// The support check: one line per step, the results, and nothing secret in what it prints.
#include "tests/practice/LinkFixture.h"
#include "tests/practice/Messages.h"

#include "practice/Base64.h"
#include "practice/PracticeCheck.h"

namespace sarnevo::test {
namespace {

// Runs the support check in this process through RunPracticeCheck on the fixture's link and
// compares the returned report line by line. Request takes the relay number and user from the demo
// account but the password separately, so one helper serves both the accepted and the refused
// login. One test follows a complete run by fixed line positions; the other spoils the password
// and then the relay number and expects the report to end at that step.
PracticeCheckRequest Request(const relaysim::DemoAccount& demo, std::string password) {
    PracticeCheckRequest r;
    r.relayNumber = demo.relayNumber;
    r.user = demo.user;
    r.password = SecureString(password);
    return r;
}

TEST_F(LinkTest, PracticeCheckReportsEveryStepAndTheResults) {
    PracticeCheckRequest r = Request(demo_, demo_.password);
    r.search = "Weber";
    r.patient = 1001;
    const PracticeCheckReport report = RunPracticeCheck(*link, std::move(r));
    // An assertion that ends the test, because the checks below read up to lines[11].
    ASSERT_GE(report.lines.size(), 12u);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.lines[0], "participant: ok");
    EXPECT_EQ(report.lines[1], "session: ok");
    EXPECT_EQ(report.lines[2], "login: ok");
    EXPECT_EQ(report.lines[3], "search: ok");
    EXPECT_EQ(report.lines[4], "patients: 3");
    EXPECT_TRUE(report.lines[5].starts_with("  #") && report.lines[5].find("Weber, ") != std::string::npos);
    // The three patients take indexes 5 to 7, so the findings step lands on 8; another number of
    // hits would shift this index and those after it.
    EXPECT_EQ(report.lines[8], "findings: ok");
    EXPECT_EQ(report.lines[9], "title: Hans Müller, *01.02.1960, #1001");
    EXPECT_EQ(report.lines[10], "photo: 105x200");
    EXPECT_TRUE(report.lines[11].starts_with("findings 0: 6|0||"));
    const std::string key = Base64::Encode(ESConnect::sessionKey);
    for (const std::string& line : report.lines) {
        EXPECT_EQ(line.find(demo_.password), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(ESConnect::sessionID), std::string::npos) << line;
    }
}

TEST_F(LinkTest, PracticeCheckStopsAtTheFirstFailedStep) {
    for (const char* lang : {"de", "en"}) {
        UseLanguage(lang);
        // ESConnect keeps its state in statics, so each round must start without what the previous
        // language left behind.
        ForgetLink();
        const PracticeCheckReport report = RunPracticeCheck(*link, Request(demo_, "wrong"));
        EXPECT_FALSE(report.ok);
        ASSERT_EQ(report.lines.size(), 3u);
        EXPECT_EQ(report.lines[2],
                  "login: error qorvelas_LoginWrong \xe2\x80\x94 " + Text("qorvelas_LoginWrong", lang));
    }
    ForgetLink();
    auto r = Request(demo_, demo_.password);
    // The password is right this time, so only the number can stop the run. The text is expected
    // in English because the loop's last round set that language.
    r.relayNumber = "920555";
    const PracticeCheckReport unknown = RunPracticeCheck(*link, std::move(r));
    EXPECT_FALSE(unknown.ok);
    ASSERT_EQ(unknown.lines.size(), 1u);
    EXPECT_EQ(unknown.lines[0], "participant: error qorvelas_VXNumberUnknown \xe2\x80\x94 " +
                                    Text("qorvelas_VXNumberUnknown", "en"));
}

} // namespace
} // namespace sarnevo::test
