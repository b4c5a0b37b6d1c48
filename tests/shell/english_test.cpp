// The English app speaks English: a walk through every page an English user sees, and the handout,
// finds none of the German labels the German app shows in the same places.
#include "tests/gallery/AppSession.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace sarnevo::test {
namespace {

namespace fs = std::filesystem;

// What the German app shows where the English one must show its own words.
constexpr const char* kGerman[] = {"Auswahl",          "Befund",  "Regelversorgung", "Alter. versorgung",
                                   "Deutschland",      "Telefon", "Telefax",         "Datenschutzerklärung",
                                   "Patientenberatung"};

// Every German word found in the dumped frame, with the control that shows it.
std::set<std::string> GermanIn(const DumpedFrame& f) {
    std::set<std::string> found;
    for (const DumpedControl& c : f.controls) {
        for (const char* w : kGerman)
            if (c.text.find(w) != std::string::npos) found.insert(f.page + ": " + c.kind + " \"" + w + "\"");
        // The banner's tagline is part of its picture.
        if (c.image == "Logo/sarnevo3D_banner") found.insert(f.page + ": the German banner");
    }
    return found;
}

nlohmann::ordered_json ReadAsset(const std::string& name) {
    std::ifstream in(fs::path(SARNEVO_TEST_ASSETS) / name);
    return nlohmann::ordered_json::parse(in, nullptr, false);
}

// The English names of the first category and gallery whose gallery opens on a picture with a 3D view.
std::pair<std::string, std::string> GalleryWithThreeD() {
    const auto cat = ReadAsset("cat.json"), img = ReadAsset("img.json");
    const auto catNames = ReadAsset("lang/category_en.json"), galNames = ReadAsset("lang/gallery_en.json");
    if (!cat.is_object() || !img.is_object()) return {};
    for (const auto& [id, c] : cat.items())
        for (const auto& [gid, g] : c["Galleries"].items())
            for (const auto& [key, i] : img.items())
                if (i.value("Parent", "") == gid) {
                    if (!i.value("Param3D", "").empty())
                        return {catNames.value(c["Name"].get<std::string>(), ""),
                                galNames.value(g["Text"].get<std::string>(), "")};
                    break; // the gallery opens on this picture
                }
    return {};
}

class EnglishApp : public ::testing::Test {
protected:
    std::set<std::string> german;
    int pagesSeen = 0;
    void Look(const DumpedFrame& f) {
        ASSERT_FALSE(f.controls.empty()) << "nothing drawn on " << f.page;
        ++pagesSeen;
        auto g = GermanIn(f);
        german.insert(g.begin(), g.end());
    }
};

TEST_F(EnglishApp, EveryPageAndTheThreeDScreenSpeakEnglish) {
    // The first frame: the banner window over the home page, with the English tagline.
    AppRun first;
    first.lang = "en";
    const AppResult banner = first.Run(6);
    ASSERT_FALSE(banner.frames.empty());
    EXPECT_NE(banner.last().FindImage("Logo/sarnevo3D_banner_en"), nullptr);
    Look(banner.last());

    AppSession app("en", 1248, 780);
    const Dump& home = app.Start();
    ASSERT_EQ(home.page, "home");
    Look(home);

    // A gallery whose first picture has a 3D view, its viewer and that 3D screen.
    const auto [categoryName, galleryName] = GalleryWithThreeD();
    ASSERT_FALSE(galleryName.empty()) << "no gallery opens on a picture with a 3D view";
    app.Press(home.Find(categoryName, "button"));
    const Dump& open = app.Run();
    Look(open);
    const Control* gallery = open.StartingWith(galleryName + " ", "button");
    ASSERT_NE(gallery, nullptr) << galleryName;
    app.Press(gallery);
    ASSERT_TRUE(app.RunUntil([](const Dump& d) { return d.page == "viewer"; }));
    Look(app.dump());
    ASSERT_NE(app.dump().WithImage("Logo/3d", "button"), nullptr)
        << "no picture with a 3D view in this gallery";
    app.Press(app.dump().WithImage("Logo/3d", "button"));
    ASSERT_TRUE(app.RunUntil([](const Dump& d) { return d.page == "3d" && d.Has("Back"); }));
    Look(app.dump());
    app.Press(app.dump().Find("Back", "button"));
    ASSERT_TRUE(app.RunUntil([](const Dump& d) { return d.page == "viewer"; }));

    // The toolbar's pages, and the privacy statement over the information page.
    app.Press(app.dump().Find("Back", "button"));
    app.Run();
    for (const char* page : {"Settings", "Help", "Info"}) {
        SCOPED_TRACE(page);
        const Control* b = app.dump().Find(page, "button");
        ASSERT_NE(b, nullptr) << "no toolbar button " << page << " on " << app.dump().page;
        app.Press(b);
        Look(app.Run());
    }
    EXPECT_EQ(app.dump().page, "info");
    EXPECT_NE(app.dump().StartingWith("\n<b>"), nullptr);
    const Control* privacy = app.dump().Find("Privacy statement", "button");
    ASSERT_NE(privacy, nullptr);
    app.Press(privacy);
    const Dump& statement = app.Run();
    Look(statement);
    bool longText = false;
    for (const Control& c : statement.controls)
        longText = longText || c.text.size() > 5000;
    EXPECT_TRUE(longText) << "the privacy statement did not show";

    // A patient handed over: the selection box with its three plans, and the window title.
    AppRun patient;
    patient.lang = "en";
    patient.extraArgs = {"--patient-findings", "6|0||14|36|0|4|3|-1|-1|-1||",
                         "--patient-plan",     "6|0||14|36|0|4|1|-1|-1|-1||",
                         "--patient-alt",      "6|0||"};
    const AppResult p = patient.Run(40);
    ASSERT_FALSE(p.frames.empty());
    EXPECT_EQ(p.last().page, "3d");
    for (const char* label : {"Selection", "Findings", "Standard plan", "Alternative plan"})
        EXPECT_TRUE(p.last().Has(label)) << label;
    Look(p.last());

    EXPECT_GE(pagesSeen, 10);
    EXPECT_TRUE(german.empty()) << [&] {
        std::string s;
        for (const auto& g : german)
            s += "\n  " + g;
        return s;
    }();
}

TEST_F(EnglishApp, TheHandoutSpeaksEnglish) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-english-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pdf = (dir / "handout.pdf").string();
    const Output made = RunProgram({SARNEVO_APP_EXE, "handout", "--lang", "en", "--findings",
                                    "6|0||14|36|0|4|3|-1|-1|-1||", "--plan", "6|0||14|36|0|4|1|-1|-1|-1||",
                                    "--alt", "6|0||", "--size", "640x400", "-o", pdf});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const Output text = RunProgram({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Standard plan"), std::string::npos) << text.out;
    for (const char* w : kGerman)
        EXPECT_EQ(text.out.find(w), std::string::npos) << w << " in the English handout:\n" << text.out;
    fs::remove_all(dir);
}

} // namespace
} // namespace sarnevo::test
