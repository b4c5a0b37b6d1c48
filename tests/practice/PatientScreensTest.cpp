// The patient search, its login dialog and the settings page through the app itself: the app runs
// headless with the built-in demo practice (the stand-in relay in-process), driven by input scripts
// and read through its GUI dump and scene dump. --wait-network lets each frame start only once the
// link's exchanges in flight have ended, so every run of a script sees the answers in the same frames.
#include "tests/support/AppRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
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
        // Every run replays the script from the same start: a fresh installation.
        std::filesystem::remove(app.prefsFile());
        result = app.Run(frame);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.last().frame, frame) << result.output;
        return result.last();
    }
    const DumpedFrame& now() const { return result.last(); }
    // With SARNEVO_SCREENSHOTS set to a folder: the state of the last look as <folder>/<name>-<lang>.png,
    // for people to look at.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("SARNEVO_SCREENSHOTS");
        if (!dir) return;
        AppRun shot;
        shot.lang = app.lang;
        shot.script = app.script;
        shot.extraArgs = app.extraArgs;
        shot.extraArgs.insert(shot.extraArgs.end(),
                              {"--screenshot", std::string(dir) + "/" + name + "-" + app.lang + ".png"});
        shot.Run(frame);
    }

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
    // Taps the field, empties it and types text.
    void Type(const DumpedControl& field, const std::string& text) {
        Tap(field);
        size_t chars = 0;
        for (unsigned char ch : field.text)
            chars += (ch & 0xC0) != 0x80;
        if (chars > 0) {
            app.script.Key(frame + 1, "end");
            for (size_t i = 0; i < chars; ++i)
                app.script.Key(frame + 3 + 2 * static_cast<int>(i), "backspace");
            frame += 3 + 2 * static_cast<int>(chars);
        }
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

bool ShowsLabel(const DumpedFrame& f, const std::string& text) {
    for (const auto& c : f.controls)
        if (c.kind == "label" && c.text == text) return true;
    return false;
}

// The page texts of one language.
struct Words {
    const char* lang;
    const char* home;
    const char* settings;
    const char* search;
    const char* on;
    const char* off;
    const char* save;
    const char* saved;
    const char* loginTitle;
    const char* connecting;
    const char* wait;
    const char* loading;
    const char* logout;
    const char* back;
    std::vector<std::string> toolbar, toolbarWithSearch;
};
const Words kEnglish{"en",
                     "Home",
                     "Settings",
                     "Search",
                     "Search via dentist software Qorvel enabled",
                     "Search via dentist software Qorvel disabled",
                     "Save",
                     "Settings saved.",
                     "Login to the Qorvel-Server",
                     "Connecting to server...",
                     "Please wait...",
                     "Loading indication...",
                     "Logout",
                     "Back",
                     {"Home", "Index", "Settings", "Info", "Help"},
                     {"Home", "Index", "Search", "Settings", "Info", "Help"}};
const Words kGerman{"de",
                    "Übersicht",
                    "Einstellungen",
                    "Suchen",
                    "Patientensuche wird angezeigt",
                    "Patientensuche wird nicht angezeigt",
                    "Speichern",
                    "Einstellungen gespeichert.",
                    "Login an Qorvel-Server",
                    "Anfrage wird gesendet...",
                    "Bitte warten...",
                    "Befund wird geladen...",
                    "Logout",
                    "Zurück",
                    {"Übersicht", "Index", "Einstellungen", "Info", "Hilfe"},
                    {"Übersicht", "Index", "Suchen", "Einstellungen", "Info", "Hilfe"}};

class PatientScreensIn : public ::testing::TestWithParam<const Words*> {};

std::vector<std::string> ToolbarLabels(const DumpedFrame& f) {
    std::vector<std::string> labels;
    const auto* home = f.Find("Home", "button");
    if (!home) home = f.Find("Übersicht", "button");
    for (const auto& c : f.controls)
        if (home && c.kind == "button" && c.rect.y == home->rect.y) labels.push_back(c.text);
    return labels;
}

TEST_P(PatientScreensIn, SettingsSwitchTheSearchPageOnAndOffAndConfirmBriefly) {
    const Words& w = *GetParam();
    PatientApp p(w.lang); // a fresh installation: no demo practice
    p.app.extraArgs.clear();
    p.Look(3);
    ASSERT_TRUE(p.Press(*w.lang == 'd' ? "weiter zur App" : "continue to the App"));
    p.Look(2);
    EXPECT_EQ(ToolbarLabels(p.now()), w.toolbar);
    p.Tap(*ToolbarItem(p.now(), w.settings));
    p.Look(2);
    ASSERT_EQ(p.now().page, "settings");
    const auto* off = p.now().Find(w.off, "toggle");
    ASSERT_NE(off, nullptr) << Texts(p.now());
    EXPECT_FALSE(off->on);
    ASSERT_NE(FieldOf(p.now()), nullptr);
    EXPECT_EQ(FieldOf(p.now())->text, "") << "no relay number on a fresh installation";
    EXPECT_FALSE(ShowsLabel(p.now(), w.saved));

    p.Tap(*off);
    p.Type(*FieldOf(p.now()), " 920001 ");
    p.Look(1);
    const auto* on = p.now().Find(w.on, "toggle");
    ASSERT_NE(on, nullptr) << Texts(p.now());
    EXPECT_TRUE(on->on);
    EXPECT_EQ(ToolbarItem(p.now(), w.search), nullptr) << "nothing changes before saving";
    ASSERT_TRUE(p.Press(w.save));
    p.Look(1);
    EXPECT_EQ(ToolbarLabels(p.now()), w.toolbarWithSearch);
    EXPECT_EQ(p.now().page, "settings");
    EXPECT_TRUE(ToolbarItem(p.now(), w.settings)->on) << "the settings page stays selected";
    EXPECT_TRUE(ShowsLabel(p.now(), w.saved));
    p.Shot("settings");
    const std::string prefs = ReadText(p.app.prefsFile());
    EXPECT_NE(prefs.find("\"showQorvelConnect\": \"1\""), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("\"kalterovesmiraid\": \" 920001 \""), std::string::npos) << "stored as typed";

    p.Look(15 * 60 + 5);
    EXPECT_FALSE(ShowsLabel(p.now(), w.saved)) << "the confirmation fades within 15 s";

    ASSERT_TRUE(p.Press(w.on, "toggle")) << Texts(p.now());
    ASSERT_TRUE(p.Press(w.save));
    p.Look(1);
    EXPECT_EQ(ToolbarLabels(p.now()), w.toolbar);
    EXPECT_EQ(p.now().page, "settings");
}

TEST_P(PatientScreensIn, ASaveThatFailsSaysWhyAndKeepsWhatWasEntered) {
    const Words& w = *GetParam();
    PatientApp p(w.lang);
    // The preference folder cannot be made: a file stands where it should be.
    const std::filesystem::path blocker = std::filesystem::path(p.app.prefsFile()).parent_path() / "plain";
    std::ofstream(blocker) << "a file";
    p.app.extraArgs = {"--prefs", (blocker / "sarnevo" / "prefs.json").string()};
    p.Look(3);
    ASSERT_TRUE(p.Press(*w.lang == 'd' ? "weiter zur App" : "continue to the App"));
    p.Look(2);
    p.Tap(*ToolbarItem(p.now(), w.settings));
    p.Look(2);
    ASSERT_EQ(p.now().page, "settings");
    p.Tap(*p.now().Find(w.off, "toggle"));
    p.Type(*FieldOf(p.now()), "920001");
    p.Look(1);
    ASSERT_TRUE(p.Press(w.save));
    p.Look(1);
    EXPECT_FALSE(ShowsLabel(p.now(), w.saved)) << Texts(p.now());
    const std::string notSaved =
        *w.lang == 'd' ? "Einstellungen nicht gespeichert: " : "Settings not saved: ";
    const DumpedControl* why = nullptr;
    for (const auto& c : p.now().controls)
        if (c.kind == "label" && c.text.rfind(notSaved, 0) == 0) why = &c;
    ASSERT_NE(why, nullptr) << Texts(p.now());
    // The cause in the page's language, and the file.
    EXPECT_NE(why->text.find(*w.lang == 'd' ? "der Ordner der Einstellungen ist nicht beschreibbar"
                                            : "the settings folder cannot be written"),
              std::string::npos)
        << why->text;
    EXPECT_NE(why->text.find("/sarnevo/prefs.json)"), std::string::npos) << why->text;
    EXPECT_EQ(FieldOf(p.now())->text, "920001") << "the entered number stays";
    ASSERT_NE(p.now().Find(w.on, "toggle"), nullptr);
    EXPECT_TRUE(p.now().Find(w.on, "toggle")->on);
    p.Shot("settings-not-saved");
    EXPECT_NE(p.result.output.find("Not a directory"), std::string::npos) << "the log has the real cause";

    const std::string shown = why->text;
    p.Look(15 * 60 + 5);
    EXPECT_TRUE(ShowsLabel(p.now(), shown)) << "a failure does not fade away unread";
}

TEST_P(PatientScreensIn, NameSearchLogsInListsPagesAndPicksIntoThe3DScreenAndBack) {
    const Words& w = *GetParam();
    PatientApp p(w.lang);
    OpenSearchPage(p);
    p.Shot("search-before-login");
    SearchFor(p, "Müller");
    p.Look(2);
    p.Shot("login-dialog");
    // Not logged in: the dialog replaces the page (no toolbar), with an empty masked password.
    EXPECT_TRUE(p.now().Has(w.loginTitle)) << Texts(p.now());
    EXPECT_EQ(ToolbarItem(p.now(), w.home), nullptr);
    LogIn(p, "demo", "zahn2026");
    p.Look(1);
    EXPECT_TRUE(p.now().Has(w.connecting)) << Texts(p.now());
    EXPECT_TRUE(Rows(p.now()).empty());

    p.Look(30);
    const auto first = Rows(p.now());
    ASSERT_EQ(first.size(), 10u) << Texts(p.now());
    EXPECT_EQ(first[0], "Müller, Anna\n#1004, *03.07.1991");
    EXPECT_TRUE(p.now().Has("...")) << "a full page offers further results";
    p.Shot("results");
    EXPECT_TRUE(p.now().Has(w.logout));
    EXPECT_FALSE(p.now().Has(w.connecting));

    ASSERT_TRUE(p.ScrollTo("..."));
    p.Shot("results-scrolled");
    ASSERT_TRUE(p.Press("..."));
    p.Look(1);
    EXPECT_TRUE(p.now().Has(w.wait)) << "the list hides while the next page is on its way";
    EXPECT_TRUE(Rows(p.now()).empty());
    p.Look(8);
    const auto all = Rows(p.now());
    ASSERT_EQ(all.size(), 13u) << Texts(p.now());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "the next page is appended";
    EXPECT_FALSE(p.now().Has("...")) << "3 of 10 is not a full page";

    const std::string hans = "Müller, Hans\n#1001, *01.02.1960";
    ASSERT_TRUE(p.ScrollTo(hans));
    p.Shot("results-all");
    ASSERT_TRUE(p.Press(hans));
    p.Look(1);
    EXPECT_TRUE(Rows(p.now()).empty()) << "picking empties the list at once";
    EXPECT_TRUE(p.now().Has(hans + "\n" + w.loading)) << Texts(p.now());

    p.Look(60);
    ASSERT_EQ(p.now().page, "3d") << Texts(p.now());
    EXPECT_TRUE(p.now().Has("Hans Müller, *01.02.1960, #1001")) << Texts(p.now());
    const nlohmann::json shown = p.result.scene;
    const auto f = DemoFindings(0);
    const nlohmann::json expected = SceneFor("6|0||" + f["data1"].get<std::string>());
    ASSERT_TRUE(shown.contains("objects")) << shown.dump().substr(0, 200);
    EXPECT_EQ(shown["gender"], 0);
    EXPECT_EQ(shown["objects"], expected["objects"]) << "the current findings are what the 3D screen shows";
    p.Shot("patient-3d");

    // Back to the search page, which shows the list the patient came from.
    ASSERT_TRUE(p.Press(w.back)) << Texts(p.now());
    p.Look(3);
    EXPECT_EQ(p.now().page, "search");
    EXPECT_EQ(Rows(p.now()), all);
    EXPECT_FALSE(p.now().Has(hans + "\n" + w.loading));
}

INSTANTIATE_TEST_SUITE_P(Languages, PatientScreensIn, ::testing::Values(&kEnglish, &kGerman),
                         [](const auto& info) { return std::string(info.param->lang); });

// The scene dump's objects as a findings string makes them: without the gums and the shaders, which
// follow the 3D screen's opacity and head-mode buttons.
nlohmann::json Teeth(const nlohmann::json& scene) {
    nlohmann::json out = nlohmann::json::array();
    for (auto o : scene.value("objects", nlohmann::json::array())) {
        if (o.value("name", "").find("Gum") != std::string::npos) continue;
        for (auto& m : o["materials"])
            m.erase("shader");
        out.push_back(std::move(o));
    }
    return out;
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
    const bool de = p.app.lang == "de";
    const char* labels[3] = {de ? "Befund anzeigen" : "Findings", de ? "Regelversorgung" : "Standard plan",
                             de ? "Alter. versorgung" : "Alternative plan"};
    const char* keys[] = {"data1", "data2", "data3"};
    // A patient always gets the choice of three strings.
    ASSERT_TRUE(p.now().Has(de ? "Auswahl" : "Selection")) << Texts(p.now());
    EXPECT_NE(p.now().FindImage("patImg"), nullptr) << "the patient's photo";
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE(labels[i]);
        ASSERT_TRUE(p.Press(labels[i], "toggle")) << Texts(p.now());
        p.Look(30);
        const auto expected = SceneFor("6|1||" + f[keys[i]].get<std::string>());
        // The teeth as the string makes them (the gums follow the screen's opacity buttons).
        EXPECT_EQ(Teeth(p.result.scene), Teeth(expected));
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
    std::filesystem::remove(p.app.prefsFile());
    const AppResult every = p.app.Run(p.frame, 1);
    ASSERT_EQ(every.frames.size(), static_cast<size_t>(p.frame));
    for (const auto& frame : every.frames)
        EXPECT_EQ(Texts(frame).find("zahn2026"), std::string::npos) << frame.frame;
    const size_t hint = p.result.output.find("password \"zahn2026\"");
    ASSERT_NE(hint, std::string::npos) << p.result.output;
    EXPECT_EQ(p.result.output.find("zahn2026", hint + 20), std::string::npos) << p.result.output;
    EXPECT_EQ(p.result.output.substr(0, hint).find("zahn2026"), std::string::npos) << p.result.output;
}

// Replaces the relay number on the settings page, saves, and returns to the search page.
void SetRelayNumber(PatientApp& p, const std::string& number) {
    const bool de = p.app.lang == "de";
    const auto* settings = ToolbarItem(p.now(), de ? "Einstellungen" : "Settings");
    ASSERT_NE(settings, nullptr) << Texts(p.now());
    p.Tap(*settings);
    p.Look(2);
    const auto* field = FieldOf(p.now());
    ASSERT_NE(field, nullptr) << Texts(p.now());
    p.Type(*field, number);
    p.Look(1);
    ASSERT_EQ(FieldOf(p.now())->text, number);
    ASSERT_TRUE(p.Press(de ? "Speichern" : "Save")) << Texts(p.now());
    p.Look(2);
    const auto* search = ToolbarItem(p.now(), de ? "Suchen" : "Search");
    ASSERT_NE(search, nullptr);
    p.Tap(*search);
    p.Look(2);
    ASSERT_EQ(p.now().page, "search");
}

TEST(PatientScreens, EveryFaultShowsItsMessageClearsTheBusyStateAndLeavesThePageUsable) {
    const struct {
        const char* lang;
        const char* fault;
        const char* relayNumber; // empty: the demo practice's own
        const char* password;
        const char* message;
        const char* search = "Müller";
        bool keepsLogin = false;     // "no matches" leaves the session as it was
        const char* cause = nullptr; // the line under a message of a request without an answer
    } cases[] = {
        {"en", "", "", "falsch", "The login data is incorrect."},
        {"de", "", "", "falsch", "Die Anmeldedaten sind nicht korrekt."},
        {"en", "", "929999", "zahn2026", "Unknown Kaltero Vesmira ID"},
        {"de", "", "929999", "zahn2026",
         "Unbekannte Kaltero Vesmira Nr. Bitte überprüfen Sie Ihre Angaben im Reiter \"Einstellungen\"."},
        {"en", "", "940017", "zahn2026",
         "Could not establish connection to the Qorvel server. Please check if the service is running."},
        {"de", "", "940017", "zahn2026",
         "Der Praxisserver konnte nicht erreicht werden.\n\nBitte überprüfen / korrigieren Sie dazu die "
         "folgenden Einstellungen:\n\n1. Ist der App-Service gestartet?\n2. Ist der Kaltero VESMIRA Client "
         "gestartet?\n3. Ist in der App unter \"Einstellungen\" die korrekte Kaltero Vesmira Nr. "
         "eingetragen?\n4. Liegt eine gültige Qorvel-Lizenz vor?\n\nStarten Sie im Anschluss bitte erneut "
         "die Suche."},
        {"en", "drop", "", "zahn2026", "The session has expired. Please login again.", "Müller", false,
         "The connection to the relay was lost before its answer came"},
        {"de", "drop", "", "zahn2026", "Die Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.",
         "Müller", false, "Die Verbindung zum Relay brach vor seiner Antwort ab"},
        {"en", "timeout", "", "zahn2026", "The session has expired. Please login again.", "Müller", false,
         "The relay did not answer within 1 s"},
        {"en", "malformed", "", "zahn2026",
         "Could not establish connection to the Qorvel server. Please check if the service is running."},
        {"en", "", "", "zahn2026", "No suitable matches were found.", "Niemand", true},
        {"de", "", "", "zahn2026",
         "Es wurden keine passenden Ergebnisse gefunden. Bitte überprüfen Sie Ihre Eingabe im Feld \"Name "
         "oder "
         "Nummer\".",
         "Niemand", true},
        {"en", "expired-session", "", "zahn2026", "The session has expired. Please login again."},
        {"en", "relay-error-message", "", "zahn2026", "Relay wird gewartet"}, // shown as the relay sends it
        {"en", "relay-error", "", "zahn2026", "Unknown error"},
        {"en", "untrusted-certificate", "", "zahn2026",
         "Warning: The SSL certificate could not be verified. It is recommended to not trust this internet "
         "connection."},
    };
    // Each case is an app of its own: a few run side by side at a time.
    constexpr size_t kSideBySide = 4;
    std::vector<std::future<void>> runs;
    for (const auto& c : cases) {
        if (runs.size() == kSideBySide) {
            for (auto& r : runs)
                r.get();
            runs.clear();
        }
        runs.push_back(std::async(std::launch::async, [&c] {
            SCOPED_TRACE(std::string(c.lang) + " " + c.fault + " " + c.relayNumber + " " + c.password);
            PatientApp p(c.lang, c.fault);
            OpenSearchPage(p);
            if (*c.relayNumber) SetRelayNumber(p, c.relayNumber);
            SearchFor(p, c.search);
            p.Look(2);
            LogIn(p, "demo", c.password);
            p.Look(30);
            EXPECT_TRUE(ShowsLabel(p.now(), c.message)) << Texts(p.now());
            if (c.cause) {
                EXPECT_TRUE(ShowsLabel(p.now(), c.cause)) << Texts(p.now());
            }
            p.Shot(std::string("error-") + (*c.fault         ? c.fault
                                            : *c.relayNumber ? c.relayNumber
                                                             : "password"));
            EXPECT_FALSE(p.now().Has("Connecting to server...") || p.now().Has("Anfrage wird gesendet..."));
            EXPECT_FALSE(p.now().Has("Please wait...") || p.now().Has("Bitte warten..."));
            EXPECT_TRUE(Rows(p.now()).empty());
            // The page still answers: the next search asks for the login again.
            const auto* again = SearchButton(p.now(), *c.lang == 'd' ? "Suchen" : "Search");
            ASSERT_NE(again, nullptr) << Texts(p.now());
            p.Tap(*again);
            if (c.keepsLogin) {
                // Still logged in: the search runs again and answers the same.
                p.Look(10);
                EXPECT_TRUE(p.now().Has("Logout")) << Texts(p.now());
                EXPECT_TRUE(ShowsLabel(p.now(), c.message)) << Texts(p.now());
                return;
            }
            p.Look(2);
            EXPECT_TRUE(p.now().Has("Login to the Qorvel-Server") || p.now().Has("Login an Qorvel-Server"))
                << Texts(p.now());
        }));
    }
    for (auto& r : runs)
        r.get();
}

TEST(PatientScreens, SavingTheSettingsLogsOut) {
    PatientApp p;
    OpenSearchPage(p);
    SearchFor(p, "Müller");
    p.Look(2);
    LogIn(p, "demo", "zahn2026");
    p.Look(30);
    ASSERT_EQ(Rows(p.now()).size(), 10u);
    SetRelayNumber(p, "920001");
    EXPECT_TRUE(Rows(p.now()).empty());
    EXPECT_FALSE(p.now().Has("Logout"));
    SearchFor(p, "1001");
    p.Look(2);
    ASSERT_TRUE(p.now().Has("Login to the Qorvel-Server")) << Texts(p.now());
    // The reset on saving counts as a way back from 3D; the patient still opens in 3D.
    LogIn(p, "demo", "zahn2026");
    p.Look(60);
    EXPECT_EQ(p.now().page, "3d") << Texts(p.now()) << p.result.output;
    EXPECT_TRUE(p.now().Has("Hans Müller, *01.02.1960, #1001"));
}

TEST(PatientScreens, WithoutNetworkThePageSaysSoAndKeepsItsToolbar) {
    PatientApp p("en", "no-network");
    OpenSearchPage(p);
    EXPECT_TRUE(p.now().Has("Unable to connect to server. Please check your internet connection"))
        << Texts(p.now());
    p.Shot("no-network");
    EXPECT_NE(ToolbarItem(p.now(), "Home"), nullptr);
    EXPECT_EQ(FieldOf(p.now()), nullptr) << "no search without a network";
}

TEST(PatientScreens, APatientWhosePhotoIsUnusableOpensIn3DWithoutOne) {
    PatientApp p("en", "photo-unusable");
    OpenSearchPage(p);
    SearchFor(p, "1001");
    p.Look(2);
    LogIn(p, "demo", "zahn2026");
    p.Look(60);
    ASSERT_EQ(p.now().page, "3d") << Texts(p.now());
    EXPECT_TRUE(p.now().Has("Hans Müller, *01.02.1960, #1001"));
    EXPECT_EQ(p.now().FindImage("patImg"), nullptr);
}

} // namespace
} // namespace sarnevo
