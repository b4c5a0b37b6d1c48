// The app itself, run headless and read through its GUI dump: the start-up road onto the first page,
// toolbar switching, the back key, the canvas on the screens of the examples, the second edition,
// and bad content (a broken catalogue, missing pictures).
#include "tests/support/AppRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace sarnevo {
namespace {

using test::AppRun;
using test::DumpedFrame;

std::vector<std::string> ToolbarLabels(const DumpedFrame& f) {
    // The toolbar is the row of buttons right below the header, all at one height.
    std::vector<std::string> labels;
    const auto* home = f.Find("Home", "button");
    if (!home) home = f.Find("Übersicht", "button");
    if (!home) return labels;
    for (const auto& c : f.controls)
        if (c.kind == "button" && c.rect.y == home->rect.y && c.rect.height == home->rect.height)
            labels.push_back(c.text);
    return labels;
}

// The toolbar's item with this label (the page header may carry the same text).
const test::DumpedControl* ToolbarItem(const DumpedFrame& f, std::string_view label) {
    const auto* home = f.Find("Home", "button");
    if (!home) home = f.Find("Übersicht", "button");
    for (const auto& c : f.controls)
        if (home && c.kind == "button" && c.text == label && c.rect.y == home->rect.y) return &c;
    return nullptr;
}

TEST(Screens, StartUpLeadsThroughTheAssetSceneToTheBannerOverHome) {
    AppRun app;
    const auto r = app.Run(5);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.last().page, "banner");
    EXPECT_TRUE(r.last().Has("continue to the App"));
    EXPECT_TRUE(r.last().Has("Kaltero Sarnevo 3D App"));
    EXPECT_EQ(ToolbarLabels(r.last()),
              (std::vector<std::string>{"Home", "Index", "Settings", "Info", "Help"}));
}

TEST(Screens, ToolbarSwitchesPagesAndTheBackKeyQuitsFromAPage) {
    AppRun app;
    app.lang = "de";
    const auto first = app.Run(4);
    const auto* go = first.last().Find("weiter zur App");
    ASSERT_NE(go, nullptr) << first.output;
    app.script.Tap(5, go->tap);
    const auto home = app.Run(8);
    ASSERT_EQ(home.last().page, "home");
    EXPECT_EQ(home.last().Find("", "button"), nullptr) << "the banner strip is still shown";

    const struct {
        const char* item;
        const char* page;
    } steps[] = {{"Info", "info"},
                 {"Hilfe", "help"},
                 {"Index", "index"},
                 {"Einstellungen", "settings"},
                 {"Übersicht", "home"}};
    int frame = 10;
    for (const auto& s : steps) {
        const auto* item = ToolbarItem(home.last(), s.item);
        ASSERT_NE(item, nullptr) << s.item;
        app.script.Tap(frame, item->tap);
        frame += 4;
    }
    app.script.Key(frame + 2);
    const auto r = app.Run(frame + 30, 2);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Each press shows its page two frames later.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const int shownAt = 12 + 4 * static_cast<int>(i);
        const auto it =
            std::find_if(r.frames.begin(), r.frames.end(), [&](auto& f) { return f.frame == shownAt; });
        ASSERT_NE(it, r.frames.end()) << shownAt;
        EXPECT_EQ(it->page, steps[i].page) << steps[i].item;
        const auto* on = ToolbarItem(*it, steps[i].item);
        ASSERT_NE(on, nullptr);
        EXPECT_TRUE(on->on);
    }
    // The back key on a toolbar page ends the app well before its frames ran out.
    EXPECT_LE(r.last().frame, frame + 4);
}

TEST(Screens, CanvasOnTheExampleScreens) {
    const struct {
        const char* size;
        float dpi;
        float scale; // pixels per canvas unit
    } cases[] = {
        {"1024x768", 132, 1.0f},            // smaller than the canvas: pixel for pixel
        {"780x1248", 160, 1.0f},            // portrait
        {"2560x1600", 320, 2560.0f / 1248}, // a high-density tablet: 1248 x 780 units
        {"1920x1080", 440, 1920.0f / 780},  // a dense phone: 780 units wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        AppRun app;
        app.size = c.size;
        app.dpi = c.dpi;
        const auto r = app.Run(3);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto* header = r.last().Find("Kaltero Sarnevo 3D App", "button");
        ASSERT_NE(header, nullptr);
        const int w = std::stoi(c.size);
        const float h = std::stof(std::string(c.size).substr(std::string(c.size).find('x') + 1));
        // The header spans the canvas but for the box's margin, and for the 10-unit scroll bar when the
        // home page is taller than the screen (its last categories lie below the bottom edge); the
        // toolbar's buttons are 64 units tall.
        const bool scrolls = std::any_of(r.last().controls.begin(), r.last().controls.end(),
                                         [&](const auto& k) { return k.rect.y >= h; });
        EXPECT_NEAR(header->rect.width, static_cast<float>(w) - (scrolls ? 14 : 4) * c.scale, 1);
        const auto* home = r.last().Find("Home", "button");
        ASSERT_NE(home, nullptr);
        EXPECT_NEAR(home->rect.height, 64 * c.scale, 0.5f);
    }
}

TEST(Screens, SecondEditionHasItsTitleAndNoSettingsOrSearch) {
    AppRun app("sarnevo-tolmira");
    const auto r = app.Run(3);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.last().Has("Kaltero Tolmira"));
    EXPECT_EQ(ToolbarLabels(r.last()), (std::vector<std::string>{"Home", "Index", "Info", "Help"}));
    EXPECT_EQ(r.last().page, "banner");
}

// An asset folder that is the build's, but for the entries named in `replace` (written anew) and
// `drop` (left out).
std::filesystem::path AssetFarm(const std::filesystem::path& dir,
                                const std::map<std::string, std::string>& replace,
                                const std::set<std::string>& drop) {
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(SARNEVO_TEST_ASSETS)) {
        const std::string name = e.path().filename().string();
        if (replace.count(name) || drop.count(name)) continue;
        std::filesystem::create_directory_symlink(e.path(), dir / name);
    }
    for (const auto& [name, text] : replace)
        std::ofstream(dir / name) << text;
    return dir;
}

TEST(Screens, BrokenCatalogueAndMissingPicturesAreShownAndLoggedNotFatal) {
    const auto dir = std::filesystem::temp_directory_path() / ("sarnevo-farm-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    AssetFarm(dir, {{"cat.json", "{\"01\": {\"Name\": \"001Prophylaxe\", \"Galleries\": [}"}},
              {"Controls", "Logo"});
    AppRun app;
    app.extraArgs = {"--assets", dir.string()};
    const auto first = app.Run(3);
    const auto* go = first.last().Find("continue to the App");
    ASSERT_NE(go, nullptr) << first.output;
    app.script.Tap(4, go->tap);
    const auto r = app.Run(30);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.last().page, "home");
    bool shown = false;
    for (const auto& c : r.last().controls)
        shown = shown || (c.kind == "label" && c.text.find("cat.json") != std::string::npos);
    EXPECT_TRUE(shown) << "the home page does not say why the catalogue is missing";
    // 30 frames of passes, one line per missing picture.
    size_t lines = 0;
    for (size_t at = 0; (at = r.output.find("no picture \"Controls/ic_home\"", at)) != std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
    const auto* home = r.last().Find("Home", "button");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->image.empty());
}

} // namespace
} // namespace sarnevo

namespace sarnevo {
namespace {

TEST(Screens, MouseWheelScrollsAPageAndResizeFollowsTheCanvas) {
    AppRun app;
    app.lang = "de"; // the longer help text
    const auto first = app.Run(3);
    const auto* go = first.last().Find("weiter zur App");
    ASSERT_NE(go, nullptr);
    app.script.Tap(4, go->tap);
    const auto home = app.Run(7);
    const auto* help = ToolbarItem(home.last(), "Hilfe");
    ASSERT_NE(help, nullptr);
    app.script.Tap(8, help->tap);
    const auto before = app.Run(12);
    ASSERT_EQ(before.last().page, "help");
    // The product link at the end of the help text is below the screen's edge.
    const std::string link = "www.kaltero.example/sarnevo3d";
    const auto* hidden = before.last().Find(link, "button");
    EXPECT_TRUE(!hidden || hidden->rect.height <= 0);
    app.script.Line("14 scroll 0 -30"); // notches towards the user: down the page
    app.script.Line("18 resize 780 1248");
    const auto r = app.Run(22, 2);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto scrolled =
        std::find_if(r.frames.begin(), r.frames.end(), [](auto& f) { return f.frame == 16; });
    ASSERT_NE(scrolled, r.frames.end());
    const auto* shown = scrolled->Find(link, "button");
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->rect.height, 10) << "the wheel did not scroll the page";
    // Turned upright: the canvas is the screen's 780 units wide, the header follows.
    const auto* upright = r.last().Find("Hilfe", "button");
    ASSERT_NE(upright, nullptr);
    EXPECT_GT(upright->rect.width, 740); // less the scrollbar, which the visible part leaves out
    EXPECT_LE(upright->rect.width, 780);
}

} // namespace
} // namespace sarnevo
