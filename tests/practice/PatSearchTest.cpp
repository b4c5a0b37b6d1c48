// The search page's flows in-process against relay-sim: the login sequence step by step and how long
// the password lives, a number typed in the search field, and the reading of patient numbers.
#include "practice/PatSearch.h"
#include "practice/Login.h"
#include "tests/practice/LinkFixture.h"

#include <algorithm>

namespace sarnevo::test {
namespace {

// Runs the search page against the simulated relay and judges it by the commands the relay
// received and by the login flags, error text and patient list that ESConnect holds as static
// state. The fixture hangs a PatSearch on the link's game object; tests then set its fields as a
// user would and call Search() or DoLogin(). Since the static state outlives a single search,
// tests clear it between cases. The tests at the end need no relay and check text, number and
// password handling directly.
class PageTest : public LinkTest {
protected:
    // The base comes first because link is used right after it. esConnect is set before the
    // component is added, and one frame passes before the test body touches the page.
    void SetUp() override {
        LinkTest::SetUp();
        PatSearch::esConnect = link;
        page = link->gameObject()->AddComponent<PatSearch>();
        RunFrames(1);
    }
    // The static pointer is reset before the base tears down, so it never refers to a link from a
    // finished test.
    void TearDown() override {
        PatSearch::esConnect = nullptr;
        LinkTest::TearDown();
    }
    // The login sequence as the page's passes run it, until it ends.
    bool RunLogin() {
        return Drive([this] {
            if (ESConnect::bErrorsOccurred) return true;
            if (page->bLoggingIn) page->DoLogin();
            return !page->bLoggingIn && !ESConnect::bAlreadyCallingEService;
        });
    }
    // Callers include the "?" in the prefix, so a longer command name that starts the same way
    // doesn't count. The result holds copies in the order observed.
    std::vector<std::string> Commands(std::string_view prefix) {
        std::vector<std::string> out;
        for (const auto& c : sim().observed().commands)
            if (c.starts_with(prefix)) out.push_back(c);
        return out;
    }
    PatSearch* page = nullptr;
};

TEST_F(PageTest, LoginRunsStepByStepAndThePasswordLivesOnlyUntilItsCommandIsBuilt) {
    ASSERT_NE(page->login, nullptr);
    page->searchString = "Müller";
    page->Search();
    EXPECT_TRUE(page->bShowLogin) << "not logged in: the dialog is asked for";
    EXPECT_TRUE(sim().observed().commands.empty());

    // From here the test stands in for the dialog: it closes it, fills in name and password and
    // starts the sequence. searchString keeps "Müller", which the last step sends.
    page->bShowLogin = false;
    page->loginName = demo_.user;
    page->pw = SecureString(demo_.password);
    page->bLoggingIn = true;
    std::vector<std::string> steps;
    bool pwGoneWithTheCommand = false;
    ASSERT_TRUE(Drive([&] {
        // Once the sequence ends, driving goes on until the last exchange is over, so the patient
        // list can be checked afterwards.
        if (!page->bLoggingIn) return !ESConnect::bAlreadyCallingEService;
        // Both flags are read before DoLogin(), which may change them. A step is recorded only
        // when the call turns an idle link busy, so passes spent waiting add nothing. For example,
        // an open session without a login gives "login"; once bLoginOK is set, sessionOpen is
        // false and the next send counts as "search".
        const bool sessionOpen = ESConnect::QorvelSessionOK() && !ESConnect::bLoginOK;
        const bool idle = !ESConnect::bAlreadyCallingEService;
        page->DoLogin();
        if (idle && ESConnect::bAlreadyCallingEService) {
            steps.push_back(!ESConnect::EServiceSessionOK() ? "participant"
                            : sessionOpen                   ? "login"
                            : ESConnect::bLoginOK           ? "search"
                                                            : "session");
            // Checked in the same pass that sends the login, so the password has to be gone before
            // any answer arrives.
            if (steps.back() == "login") pwGoneWithTheCommand = page->pw.empty();
        }
        return false;
    }));
    EXPECT_EQ(steps, (std::vector<std::string>{"participant", "session", "login", "search"}));
    EXPECT_TRUE(pwGoneWithTheCommand) << "the password outlived its command";
    EXPECT_TRUE(page->pw.empty());
    EXPECT_TRUE(ESConnect::bLoginOK) << ESConnect::errMsg;
    EXPECT_EQ(ESConnect::patients.size(), 10u) << "the search that asked for the login ran";
    EXPECT_EQ(Commands("login?").size(), 1u) << "each step is sent once";
    EXPECT_EQ(Commands("searchpat?").size(), 1u);
}

TEST_F(PageTest, AWholeNumberInTheSearchFieldAsksForThatPatient) {
    LogIn();
    // Outer blanks and one sign are accepted: " 42" asks for patient 42 and "+7" for 7. 2147483648
    // is one above the largest 32-bit signed value, so it is searched as a name, as is "4 2" with
    // its inner blank.
    const struct {
        const char* typed;
        const char* photoCommandPart; // empty: a name search
    } cases[] = {
        {" 42", "&patnr=42&"}, {"1001 ", "&patnr=1001&"},
        {"+7", "&patnr=7&"},   {"-3", "&patnr=-3&"},
        {"42a", ""},           {"Müller", ""},
        {"2147483648", ""},    {"4 2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sim().ClearObserved();
        page->searchString = c.typed;
        page->Search();
        ASSERT_TRUE(AllRead());
        const auto photo = Commands("getpatfoto?");
        if (*c.photoCommandPart) {
            ASSERT_EQ(photo.size(), 1u);
            EXPECT_NE(photo[0].find(c.photoCommandPart), std::string::npos) << photo[0];
            EXPECT_EQ(Commands("getpatbefunddata?").size(), 1u);
            EXPECT_TRUE(Commands("searchpat?").empty());
        } else {
            EXPECT_TRUE(photo.empty());
            EXPECT_EQ(Commands("searchpat?").size(), 1u);
        }
        // Errors and patients are static, so they are reset by hand to keep one case from
        // affecting the next.
        ESConnect::bErrorsOccurred = false;
        ESConnect::errMsg.clear();
        ESConnect::patients.clear();
    }
    // Logged in with an empty field: nothing is sent, and the hand-over is cleared all the same.
    sim().ClearObserved();
    // A planted value proves that Search() clears the title; an already empty one would pass
    // unnoticed.
    TransferParams::paramWindowTitle = "stale";
    page->searchString.clear();
    page->Search();
    RunFrames(3);
    EXPECT_TRUE(sim().observed().commands.empty());
    EXPECT_EQ(TransferParams::paramWindowTitle, "");
}

TEST(PatSearchText, RowTextAndPatientNumbers) {
    EXPECT_EQ(PatSearch::RowText(PatData(" Müller ", "Hans", "01.02.1960", " 1001 ")),
              "Müller, Hans\n#1001, *01.02.1960");
    EXPECT_EQ(PatSearch::ReadPatientNumber("\t42\n"), 42);
    // The lowest 32-bit signed value is still read as a number.
    EXPECT_EQ(PatSearch::ReadPatientNumber("-2147483648"), -2147483648LL);
    EXPECT_EQ(PatSearch::ReadPatientNumber(""), std::nullopt);
    EXPECT_EQ(PatSearch::ReadPatientNumber("+"), std::nullopt);
    EXPECT_EQ(PatSearch::ReadPatientNumber("-"), std::nullopt);
    EXPECT_EQ(PatSearch::ReadPatientNumber("+-1"), std::nullopt);
    EXPECT_EQ(PatSearch::ReadPatientNumber("12.5"), std::nullopt);
}

TEST(PasswordBuffer, TheFieldEditsInPlaceAndEveryEmptyingZeroesIt) {
    SecureString pw;
    std::string& buf = pw.Edit(104);
    // Keeps the address of the characters, to show that typing never moves them and to look at the
    // same memory after Clear().
    const char* at = buf.data();
    for (char c : std::string("correct horse battery staple 123"))
        buf.push_back(c);
    EXPECT_EQ(buf.data(), at) << "typing reallocated the buffer and left a copy behind";
    // Copied before clearing, since the failure message could no longer show these characters
    // afterwards.
    const std::string before(at, 8);
    pw.Clear();
    // 32 is the length of the typed text, so every character of it must be zero.
    EXPECT_TRUE(std::all_of(at, at + 32, [](char c) { return c == 0; })) << before;
    // Handing over moves the buffer itself; nothing is left in the field.
    std::string& again = pw.Edit(104);
    again = "geheim";
    SecureString taken = std::move(pw);
    EXPECT_TRUE(pw.empty());
    EXPECT_EQ(taken.str(), "geheim");
}

} // namespace
} // namespace sarnevo::test
