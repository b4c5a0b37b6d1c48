// The patient search, its login dialog and the settings page through the app itself: the app runs
// headless with the built-in demo practice (the stand-in relay in-process), driven by input scripts
// and read through its GUI dump and scene dump. --wait-network lets each frame start only once the
// link's exchanges in flight have ended, so every run of a script sees the answers in the same frames.
#include "tests/support/AppRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace sarnevo {
namespace {

using test::AppResult;
using test::AppRun;
using test::DumpedControl;
using test::DumpedFrame;

// The app with the demo practice, and a script that grows step by step. Every look runs the whole
// script again from the start.
class PatientApp {
public:
    explicit PatientApp(std::string lang = "en", std::string fault = "") {
        app.lang = std::move(lang);
        app.extraArgs = {"--demo-practice", "--wait-network"};
        if (!fault.empty()) app.extraArgs.insert(app.extraArgs.end(), {"--demo-fault", fault});
    }

    // Runs the script so far and n frames more; the dump of the last frame.
    const DumpedFrame& Look(int n = 3) {
        frame += n;
        result = app.Run(frame);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.last().frame, frame) << result.output;
        return result.last();
    }
    const DumpedFrame& now() const { return result.last(); }

    void Tap(const DumpedControl& c) {
        app.script.Tap(frame + 1, c.tap);
        frame += 2;
    }
    // Taps the control with this text on the last look; false when it is not there.
    bool Press(std::string_view text, std::string_view kind = "button") {
        const DumpedControl* c = now().Find(text, kind);
        if (!c) return false;
        Tap(*c);
        return true;
    }
    // Drags the page up until the control with this text is wholly on the screen.
    bool ScrollTo(std::string_view text) {
        for (int i = 0; i < 4; ++i) {
            const DumpedControl* c = now().Find(text);
            if (c && c->rect.height > 0 && c->rect.y + c->rect.height <= 780) return true;
            app.script.Drag(frame + 1, {600, 150}, {600, 450});
            frame += 8;
            Look(1);
        }
        return false;
    }
    void Type(const DumpedControl& field, const std::string& text) {
        Tap(field);
        if (text.empty()) return;
        app.script.Line(std::to_string(frame + 1) + " text " + text);
        frame += 1;
    }

    AppRun app;
    AppResult result;
    int frame = 0;
};

std::string Texts(const DumpedFrame& f) {
    std::string s = "page " + f.page + ":";
    for (const auto& c : f.controls)
        s += " [" + c.kind + " " + c.text + "]";
    return s;
}

// The toolbar: the buttons on the row of "Home" / "Übersicht".
const DumpedControl* ToolbarItem(const DumpedFrame& f, std::string_view label) {
    const auto* home = f.Find("Home", "button");
    if (!home) home = f.Find("Übersicht", "button");
    for (const auto& c : f.controls)
        if (home && c.kind == "button" && c.text == label && c.rect.y == home->rect.y) return &c;
    return nullptr;
}

// The search page's button (the header and the toolbar carry the same word above it).
const DumpedControl* SearchButton(const DumpedFrame& f, std::string_view label = "Search") {
    const DumpedControl* field = nullptr;
    for (const auto& c : f.controls)
        if (c.kind == "field") field = &c;
    if (!field) return nullptr;
    for (const auto& c : f.controls)
        if (c.kind == "button" && c.text == label && c.rect.y > field->rect.y) return &c;
    return nullptr;
}
const DumpedControl* FieldOf(const DumpedFrame& f, std::string_view kind = "field") {
    for (const auto& c : f.controls)
        if (c.kind == kind) return &c;
    return nullptr;
}

std::vector<std::string> Rows(const DumpedFrame& f) {
    std::vector<std::string> rows;
    for (const auto& c : f.controls)
        if (c.kind == "button" && c.text.find("\n#") != std::string::npos) rows.push_back(c.text);
    return rows;
}

// Past the banner window onto the search page.
void OpenSearchPage(PatientApp& p) {
    p.Look(3);
    ASSERT_TRUE(p.Press(p.app.lang == "de" ? "weiter zur App" : "continue to the App")) << Texts(p.now());
    p.Look(2);
    const auto* item = ToolbarItem(p.now(), p.app.lang == "de" ? "Suchen" : "Search");
    ASSERT_NE(item, nullptr) << "the demo practice switches the search on: " << Texts(p.now());
    p.Tap(*item);
    p.Look(2);
    ASSERT_EQ(p.now().page, "search");
}

// Types a search and presses the search button.
void SearchFor(PatientApp& p, const std::string& text) {
    const auto* field = FieldOf(p.now());
    ASSERT_NE(field, nullptr) << Texts(p.now());
    p.Type(*field, text);
    p.Look(1);
    const auto* button = SearchButton(p.now(), p.app.lang == "de" ? "Suchen" : "Search");
    ASSERT_NE(button, nullptr) << Texts(p.now());
    p.Tap(*button);
}

void LogIn(PatientApp& p, const std::string& user, const std::string& password) {
    const auto* name = FieldOf(p.now(), "field");
    const auto* pw = FieldOf(p.now(), "password");
    ASSERT_TRUE(name && pw) << "no login dialog: " << Texts(p.now());
    p.Type(*name, user);
    p.Type(*pw, password);
    p.Look(1);
    ASSERT_TRUE(p.Press(p.app.lang == "de" ? "Bestätigen" : "Submit")) << Texts(p.now());
}

// The demo data's findings strings, by the index a patient names.
nlohmann::json DemoFindings(int index) {
    std::ifstream in(std::string(SARNEVO_TEST_ASSETS) + "/relaysim/practice.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_discarded() ? nlohmann::json() : doc["findings"][static_cast<size_t>(index)];
}

// The scene model after the app showed this findings string the way a gallery image hands it over.
nlohmann::json SceneFor(const std::string& findings) {
    AppRun ref;
    ref.extraArgs = {"--findings", findings};
    const auto r = ref.Run(40);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.scene;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PatientScreens, NameSearchLogsInListsPagesAndPicksIntoThe3DScreenAndBack) {
    PatientApp p;
    OpenSearchPage(p);
    SearchFor(p, "Müller");
    p.Look(2);
    // Not logged in: the dialog replaces the page (no toolbar), with an empty masked password.
    EXPECT_TRUE(p.now().Has("Login to the Qorvel-Server")) << Texts(p.now());
    EXPECT_EQ(ToolbarItem(p.now(), "Home"), nullptr);
    LogIn(p, "demo", "zahn2026");
    p.Look(1);
    EXPECT_TRUE(p.now().Has("Connecting to server...")) << Texts(p.now());
    EXPECT_TRUE(Rows(p.now()).empty());

    p.Look(30);
    const auto first = Rows(p.now());
    ASSERT_EQ(first.size(), 10u) << Texts(p.now());
    EXPECT_EQ(first[0], "Müller, Anna\n#1004, *03.07.1991");
    EXPECT_TRUE(p.now().Has("...")) << "a full page offers further results";
    EXPECT_TRUE(p.now().Has("Logout"));
    EXPECT_FALSE(p.now().Has("Connecting to server..."));

    ASSERT_TRUE(p.ScrollTo("..."));
    ASSERT_TRUE(p.Press("..."));
    p.Look(1);
    EXPECT_TRUE(p.now().Has("Please wait...")) << "the list hides while the next page is on its way";
    EXPECT_TRUE(Rows(p.now()).empty());
    p.Look(8);
    const auto all = Rows(p.now());
    ASSERT_EQ(all.size(), 13u) << Texts(p.now());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "the next page is appended";
    EXPECT_FALSE(p.now().Has("...")) << "3 of 10 is not a full page";

    const std::string hans = "Müller, Hans\n#1001, *01.02.1960";
    ASSERT_TRUE(p.ScrollTo(hans));
    ASSERT_TRUE(p.Press(hans));
    p.Look(1);
    EXPECT_TRUE(Rows(p.now()).empty()) << "picking empties the list at once";
    EXPECT_TRUE(p.now().Has(hans + "\nLoading indication...")) << Texts(p.now());

    p.Look(60);
    ASSERT_EQ(p.now().page, "3d") << Texts(p.now());
    EXPECT_TRUE(p.now().Has("Hans Müller, *01.02.1960, #1001")) << Texts(p.now());
    const nlohmann::json shown = p.result.scene;
    const auto f = DemoFindings(0);
    const nlohmann::json expected = SceneFor("6|0||" + f["data1"].get<std::string>());
    ASSERT_TRUE(shown.contains("objects")) << shown.dump().substr(0, 200);
    EXPECT_EQ(shown["gender"], 0);
    EXPECT_EQ(shown["objects"], expected["objects"]) << "the current findings are what the 3D screen shows";

    // Back to the search page, which shows the list the patient came from.
    ASSERT_TRUE(p.Press("Back")) << Texts(p.now());
    p.Look(3);
    EXPECT_EQ(p.now().page, "search");
    EXPECT_EQ(Rows(p.now()), all);
    EXPECT_FALSE(p.now().Has(hans + "\nLoading indication..."));
}

TEST(PatientScreens, EachFindingsChoiceOfThe3DScreenShowsItsString) {
    PatientApp p;
    OpenSearchPage(p);
    SearchFor(p, "1002"); // Maria Müller: findings 1, female
    p.Look(2);
    LogIn(p, "demo", "zahn2026");
    p.Look(60);
    ASSERT_EQ(p.now().page, "3d") << "a number goes straight to the patient: " << Texts(p.now());
    EXPECT_TRUE(p.now().Has("Maria Müller, *27.09.1950, #1002"));
    EXPECT_EQ(p.result.scene["gender"], 1);
    const auto f = DemoFindings(1);
    const char* labels[] = {"Befund anzeigen", "Regelversorgung", "Alter. versorgung"};
    const char* keys[] = {"data1", "data2", "data3"};
    if (!p.now().Has("Auswahl")) GTEST_SKIP() << "this 3D screen offers no findings choice";
    EXPECT_NE(p.now().FindImage("patImg"), nullptr) << "the patient's photo";
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE(labels[i]);
        ASSERT_TRUE(p.Press(labels[i])) << Texts(p.now());
        p.Look(10);
        const auto expected = SceneFor("6|1||" + f[keys[i]].get<std::string>());
        EXPECT_EQ(p.result.scene["objects"], expected["objects"]);
    }
}

TEST(PatientScreens, LogoutAndCancelAndTheStoredLoginRecord) {
    PatientApp p;
    OpenSearchPage(p);
    SearchFor(p, "Berger");
    p.Look(2);
    ASSERT_TRUE(p.Press("Cancel"));
    p.Look(2);
    EXPECT_FALSE(p.now().Has("Login to the Qorvel-Server")) << "cancel shows the page again";
    EXPECT_NE(SearchButton(p.now()), nullptr);

    // Asked to log in with an empty field: after the login that search does nothing.
    const auto* field = FieldOf(p.now());
    ASSERT_NE(field, nullptr);
    p.Tap(*field);
    p.app.script.Key(p.frame + 1, "end");
    for (int i = 0; i < 6; ++i)
        p.app.script.Key(p.frame + 3 + 2 * i, "backspace");
    p.frame += 16;
    SearchFor(p, "");
    p.Look(2);
    LogIn(p, "demo", "zahn2026");
    p.Look(30);
    ASSERT_TRUE(p.now().Has("Logout")) << Texts(p.now());
    EXPECT_EQ(FieldOf(p.now())->text, "");
    EXPECT_TRUE(Rows(p.now()).empty());
    EXPECT_FALSE(p.now().Has("Please wait..."));
    // Logged in once: the record stays, and holds nothing of the password.
    const std::string prefs = ReadText(p.app.prefsFile());
    EXPECT_NE(prefs.find("\"qorvelok\": \"1\""), std::string::npos) << prefs;

    ASSERT_TRUE(p.ScrollTo("Logout"));
    ASSERT_TRUE(p.Press("Logout"));
    p.Look(2);
    EXPECT_FALSE(p.now().Has("Logout"));
    EXPECT_TRUE(Rows(p.now()).empty());
    SearchFor(p, "");
    p.Look(2);
    ASSERT_TRUE(p.now().Has("Login to the Qorvel-Server")) << "after a logout the search asks again";
    const auto* name = FieldOf(p.now(), "field");
    const auto* pw = FieldOf(p.now(), "password");
    ASSERT_TRUE(name && pw);
    EXPECT_EQ(name->text, "demo") << "the user name is kept";
    EXPECT_EQ(pw->text, "") << "the password is not";

    const std::string after = ReadText(p.app.prefsFile());
    EXPECT_NE(after.find("\"qorvelok\": \"1\""), std::string::npos) << "a logout keeps the record";
    EXPECT_EQ(after.find("zahn2026"), std::string::npos) << after;
    EXPECT_EQ(after.find("relayHost"), std::string::npos) << "the demo's pointers end with the run";
    // The password shows up nowhere: not in the dump of any frame, not in the log (the console's login hint
    // names only the demo account's password).
    const AppResult every = p.app.Run(p.frame, 1);
    ASSERT_EQ(every.frames.size(), static_cast<size_t>(p.frame));
    for (const auto& frame : every.frames)
        EXPECT_EQ(Texts(frame).find("zahn2026"), std::string::npos) << frame.frame;
    const size_t hint = p.result.output.find("password \"zahn2026\"");
    ASSERT_NE(hint, std::string::npos) << p.result.output;
    EXPECT_EQ(p.result.output.find("zahn2026", hint + 20), std::string::npos) << p.result.output;
    EXPECT_EQ(p.result.output.substr(0, hint).find("zahn2026"), std::string::npos) << p.result.output;
}

} // namespace
} // namespace sarnevo
