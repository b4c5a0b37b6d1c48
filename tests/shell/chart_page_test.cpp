// The dental chart page, driven as a dentist drives it through the app itself: teeth pressed by their
// numbers, states by their menu labels; what it hands to the 3D screen read from the scene dump; the
// bundle it saves checked and opened again.
#include "tests/support/AppRun.h"
#include "tests/support/Process.h"

#include "fhir/FhirBundle.h"
#include "scene/ToothChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace sarnevo {
namespace {

namespace fs = std::filesystem;
using test::AppRun;
using test::DumpedFrame;

// Presses controls one after another, each found in a dump of the frame before it is pressed.
struct ChartWalk {
    AppRun run;
    int frame = 6;
    int released = 0; // the frame in which the last press was let go
    explicit ChartWalk(const std::string& lang, const fs::path& handouts) {
        run.lang = lang;
        run.extraArgs = {"--chart"};
        std::ofstream(run.prefsFile()) << "{\"handoutFolder\": \"" << handouts.string() << "\"}";
    }
    DumpedFrame Now() {
        const auto r = run.Run(frame);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.last();
    }
    // Presses the control of that accessible name, or fails the test when the page has none.
    bool Press(const std::string& name, DumpedFrame& now) {
        const auto* c = now.FindName(name);
        if (!c) {
            ADD_FAILURE() << "no control named \"" << name << "\" on page " << now.page;
            return false;
        }
        run.script.Tap(frame, c->tap);
        released = frame + 1;
        frame += 3;
        return true;
    }
};

const std::string kCrown36 = "36", kBridgeFrom = "44", kBridgeTo = "46", kFilled = "16", kGap = "21";

TEST(ChartPage, TeethSetOnTheChartShowIn3DAsCharted) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-chart-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ChartWalk w("en", dir);
    DumpedFrame now = w.Now();
    ASSERT_EQ(now.page, "chart");
    // Every tooth is a control named by its number.
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p)
            EXPECT_NE(now.FindName(std::to_string(q * 10 + p), "button"), nullptr) << q * 10 + p;

    struct Step {
        std::string tooth;
        std::vector<std::string> presses; // menu entries, by their labels
        std::string then;                 // a second tooth pressed afterwards (a bridge's other end)
    } steps[] = {
        {kCrown36, {"Crown Gold"}, ""},
        {kBridgeFrom, {"Bridge to … Gold"}, kBridgeTo},
        {kFilled, {"occlusal", "Filling Composite"}, ""},
        {kGap, {"Missing"}, ""},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(w.Press(s.tooth, now));
        now = w.Now();
        // The tooth's menu: its number and state in words, then its entries.
        EXPECT_TRUE(std::any_of(now.controls.begin(), now.controls.end(), [&](const auto& c) {
            return c.text.rfind("Tooth " + s.tooth + ": ", 0) == 0;
        })) << s.tooth;
        for (const auto& p : s.presses) {
            ASSERT_TRUE(w.Press(p, now));
            now = w.Now();
        }
        if (!s.then.empty()) {
            ASSERT_TRUE(w.Press(s.then, now));
            now = w.Now();
        }
    }
    // The chart and its words follow a tap in the frame the finger is lifted.
    {
        const auto frames = w.run.Run(w.frame, 1);
        const auto at = std::find_if(frames.frames.begin(), frames.frames.end(),
                                     [&](const DumpedFrame& f) { return f.frame == w.released; });
        ASSERT_NE(at, frames.frames.end());
        EXPECT_TRUE(at->Has("Tooth 21: missing")) << "frame " << at->frame;
        EXPECT_FALSE((at - 1)->Has("Tooth 21: missing")) << "frame " << (at - 1)->frame;
    }

    // Saved into the handout folder as a FHIR bundle.
    ASSERT_TRUE(w.Press("Save", now));
    now = w.Now();
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    std::ifstream in(saved.front());
    const std::string bundle((std::istreambuf_iterator<char>(in)), {});
    const auto imported = fhir::ImportBundle(bundle);
    ASSERT_TRUE(imported.ok) << imported.error;
    const ToothChart chart = ToothChart::FromFindings(imported.strings[0]);
    EXPECT_TRUE(chart["36"].Has(4));
    EXPECT_TRUE(chart["45"].Has(12)) << "the pontic";
    EXPECT_TRUE(chart["44"].Has(6) && chart["46"].Has(6)) << "the abutments";
    EXPECT_EQ(chart["16"].surfaces[4], std::vector<int>{22}) << "composite on the occlusal surface";
    EXPECT_TRUE(chart["21"].Has(1) && !chart["21"].Has(0));

    // Shown in 3D as the practice link hands a patient over.
    ASSERT_TRUE(w.Press("Show in 3D", now));
    w.frame += 60;
    const auto shown = w.run.Run(w.frame);
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_EQ(shown.last().page, "3d");
    std::map<std::string, std::vector<std::string>> objects;
    for (const auto& o : shown.scene["objects"]) {
        std::vector<std::string> mats;
        for (const auto& m : o["materials"])
            mats.push_back(m.is_null() ? "" : m["name"].get<std::string>());
        objects[o["name"].get<std::string>()] = mats;
    }
    auto shows = [&](const std::string& name) { return objects.count(name) > 0; };
    ASSERT_TRUE(shows("36_Crown"));
    EXPECT_EQ(objects["36_Crown"].front(), "GoldTooth");
    for (const char* n : {"44_Crown", "45_ReplacedTooth", "46_Crown", "45_Bridge", "46_Bridge", "21_Missing"})
        EXPECT_TRUE(shows(n)) << n;
    EXPECT_FALSE(shows("21_Master"));
    EXPECT_FALSE(shows("36_Master"));
    // The filled surface is painted: the healthy 16 carries a texture made at run time.
    bool painted = false;
    for (const auto& o : shown.scene["objects"])
        if (o["name"] == "16_Master")
            for (const auto& m : o["materials"])
                painted |= !m.is_null() && m["mainTexture"].is_string() &&
                           m["mainTexture"].get<std::string>().rfind("generated:", 0) == 0;
    EXPECT_TRUE(painted);
    fs::remove_all(dir);
}

TEST(ChartPage, TheHandoutButtonMakesTheHandoutOfTheChartedPlans) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-chart-handout-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ChartWalk w("en", dir);
    DumpedFrame now = w.Now();
    ASSERT_TRUE(w.Press("Standard plan", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Crown Gold", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Handout", now));
    w.frame += 240;
    const auto r = w.run.Run(w.frame);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.last().page, "3d");
    fs::path pdf;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty()) << "no handout in the handout folder";
    const test::Output pdfText = test::RunProgram({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    ASSERT_EQ(pdfText.exitCode, 0) << pdfText.err;
    const std::string& text = pdfText.out;
    EXPECT_NE(text.find("36: healthy \u2192 crown, gold"), std::string::npos) << text;
    EXPECT_NE(text.find("Standard plan"), std::string::npos);
    fs::remove_all(dir);
}

// From the 3D screen: its chart button opens the chart of the string shown, and back returns there.
TEST(ChartPage, The3DScreensChartButtonOpensTheStringShownAndBackReturnsThere) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-chart-3d-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ChartWalk w("en", dir);
    w.run.extraArgs = {"--findings", "6|0||21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|9|-1|-1|-1||"};
    w.frame = 90;
    DumpedFrame now = w.Now();
    ASSERT_EQ(now.page, "3d");
    ASSERT_TRUE(w.Press("chart", now));
    now = w.Now();
    ASSERT_EQ(now.page, "chart");
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    EXPECT_TRUE(now.Has("Tooth 36: crown, gold")) << "the chart of the string shown";
    ASSERT_TRUE(w.Press("Back", now));
    now = w.Now();
    EXPECT_EQ(now.page, "3d");
    fs::remove_all(dir);
}

TEST(ChartPage, LeavingWithUnsavedChangesAsksAndASavedChartOpensAgain) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-chart-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ChartWalk w("de", dir);
    DumpedFrame now = w.Now();
    ASSERT_EQ(now.page, "chart");
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Krone Gold", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Zurück", now));
    now = w.Now();
    EXPECT_EQ(now.page, "chart") << "unsaved changes are not dropped";
    ASSERT_TRUE(now.Has("Ungespeicherte Änderungen verwerfen?"));
    ASSERT_TRUE(w.Press("Weiter bearbeiten", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Speichern", now));
    now = w.Now();
    // Reset the tooth, then open the saved chart: the crown is back.
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("Gesund", now));
    now = w.Now();
    EXPECT_TRUE(now.Has("Zahn 36: gesund"));
    ASSERT_TRUE(w.Press("Öffnen", now));
    now = w.Now();
    const DumpedFrame list = now;
    const auto file = std::find_if(list.controls.begin(), list.controls.end(), [](const auto& c) {
        return c.text.size() > 5 && c.text.ends_with(".json");
    });
    ASSERT_NE(file, list.controls.end()) << "the saved bundle is listed";
    ASSERT_TRUE(w.Press(file->name, now));
    now = w.Now();
    // The reset tooth is an unsaved change too: opening another chart over it asks first.
    ASSERT_TRUE(now.Has("Ungespeicherte Änderungen verwerfen?"));
    ASSERT_TRUE(w.Press("Verwerfen", now));
    now = w.Now();
    ASSERT_TRUE(w.Press("36", now));
    now = w.Now();
    EXPECT_TRUE(now.Has("Zahn 36: Krone, Gold")) << "the chart as it was saved";
    // Nothing unsaved now: back leaves at once.
    ASSERT_TRUE(w.Press("Zurück", now));
    now = w.Now();
    EXPECT_NE(now.page, "chart");
    fs::remove_all(dir);
}

} // namespace
} // namespace sarnevo
