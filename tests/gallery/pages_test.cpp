// The home, index and viewer pages, through the app itself: scripted touches and keys, the GUI dump
// of the frame after, controls found by text or picture. The shipped catalogue for the home and index
// pages' order and markers; the fixture catalogue (PagesFixture.h) for everything that needs known
// pictures, missing files and odd names.
#include "tests/gallery/AppSession.h"
#include "tests/gallery/PagesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

namespace sarnevo::test {
namespace {

constexpr const char* kLangs[] = {"de", "en"};

std::string Lang(const std::string& lang, const char* table, const std::string& key) {
    const auto j = ReadJson(GeneratedAssets() / "lang" / (std::string(table) + "_" + lang + ".json"));
    std::string s = j.at(key).get<std::string>();
    // Gallery names and image titles are shown without trailing tabs.
    if (std::string_view(table) != "main" && std::string_view(table) != "category")
        while (!s.empty() && s.back() == '\t')
            s.pop_back();
    return s;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// ==== Home =======================================================================================

// The marker string of a gallery from the shipped documents: a space, then per picture (in file-name
// order) a black square for an image with a 3D view and a white one for the others.
std::string Markers(const nlohmann::ordered_json& img, const std::string& gallery) {
    std::vector<std::pair<std::string, bool>> pics;
    for (const auto& [id, i] : img.items())
        if (i.at("Parent").is_string() &&
            std::stoll(i.at("Parent").get<std::string>()) == std::stoll(gallery))
            pics.emplace_back(i.at("ImgImg").get<std::string>(),
                              i.contains("Param3D") && !i["Param3D"].is_null());
    std::sort(pics.begin(), pics.end());
    std::string s = " ";
    for (const auto& p : pics)
        s += p.second ? "\u25A0" : "\u25A1";
    return s;
}

TEST(HomePage, CategoriesInIdOrderOneOpenAtATimeWithMarkedGalleries) {
    const auto cat = ReadJson(GeneratedAssets() / "cat.json");
    const auto img = ReadJson(GeneratedAssets() / "img.json");
    std::vector<std::string> ids;
    for (const auto& [id, c] : cat.items())
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (const std::string lang : kLangs) {
        SCOPED_TRACE(lang);
        AppSession app(lang, 1248, 780);
        const Dump& home = app.Start();
        ASSERT_EQ(home.page, "home");
        ASSERT_TRUE(home.Find(Lang(lang, "main", "chooseTopic"), "label"));
        // Every category in id order, all closed.
        std::vector<const Control*> rows;
        for (const std::string& id : ids) {
            const Control* c = home.Find(Lang(lang, "category", cat[id]["Name"]), "button");
            ASSERT_TRUE(c) << id;
            if (!rows.empty()) {
                EXPECT_GT(c->rect.y, rows.back()->rect.y) << id;
            }
            rows.push_back(c);
        }
        auto galleriesOf = [&](const Dump& d, const std::string& id) {
            std::vector<const Control*> found;
            for (const auto& [key, g] : cat[id]["Galleries"].items())
                if (const Control* c = d.Find(Lang(lang, "gallery", g["Text"]) + Markers(img, key), "button"))
                    found.push_back(c);
            return found;
        };
        ASSERT_TRUE(galleriesOf(home, ids[1]).empty());

        // Open the second: its galleries appear, in document order, with their markers.
        app.Press(home.Find(Lang(lang, "category", cat[ids[1]]["Name"])));
        const Dump& second = app.Run();
        const auto shown = galleriesOf(second, ids[1]);
        ASSERT_EQ(shown.size(), cat[ids[1]]["Galleries"].size());
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_TRUE(
                shown[i]->rect.y > shown[i - 1]->rect.y ||
                (shown[i]->rect.y == shown[i - 1]->rect.y && shown[i]->rect.x > shown[i - 1]->rect.x));
        // Another one: it opens and the first closes.
        app.Press(second.Find(Lang(lang, "category", cat[ids[3]]["Name"])));
        const Dump& fourth = app.Run();
        EXPECT_TRUE(galleriesOf(fourth, ids[1]).empty());
        EXPECT_EQ(galleriesOf(fourth, ids[3]).size(), cat[ids[3]]["Galleries"].size());
        // The open one again: it closes.
        app.Press(fourth.Find(Lang(lang, "category", cat[ids[3]]["Name"])));
        EXPECT_TRUE(galleriesOf(app.Run(), ids[3]).empty());
    }
}

TEST(HomePage, GridHasThreeColumnsFrom900UnitsAndTwoBelow) {
    const auto cat = ReadJson(GeneratedAssets() / "cat.json");
    const std::string first = cat.begin().key(); // "01": ten galleries
    const size_t galleries = cat[first]["Galleries"].size();
    const struct {
        int w, h;
        size_t columns;
        float width;
    } cases[] = {{1248, 780, 3, 411.84f}, {900, 600, 3, 297}, {899, 600, 2, 449.5f}, {780, 1248, 2, 390}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        AppSession app("en", c.w, c.h);
        app.Press(app.Start().Find(Lang("en", "category", cat[first]["Name"])));
        const Dump& d = app.Run();
        std::map<float, size_t> perRow;
        std::vector<float> widths;
        for (const auto& [key, g] : cat[first]["Galleries"].items()) {
            const Control* b = d.StartingWith(Lang("en", "gallery", g["Text"]) + " ", "button");
            ASSERT_TRUE(b) << key;
            ++perRow[b->rect.y];
            widths.push_back(b->rect.width);
        }
        for (const auto& [y, n] : perRow)
            if (y != perRow.rbegin()->first) {
                EXPECT_EQ(n, c.columns) << y;
            }
        EXPECT_EQ(perRow.rbegin()->second, galleries % c.columns == 0 ? c.columns : galleries % c.columns);
        // The last button of a full row may give up the scrollbar's room; the others have the width.
        EXPECT_NEAR(widths.front(), c.width, 0.01f);
    }
}

TEST(HomePage, DragOverAGalleryScrollsAndDoesNotOpenItTheNextTapDoes) {
    const auto cat = ReadJson(GeneratedAssets() / "cat.json");
    const std::string first = cat.begin().key();
    const std::string name = Lang("de", "gallery", cat[first]["Galleries"].begin().value()["Text"]);
    AppSession app("de", 1248, 780);
    app.Press(app.Start().Find(Lang("de", "category", cat[first]["Name"])));
    const Control* g = app.Run().StartingWith(name + " ", "button");
    ASSERT_TRUE(g);
    // A drag that starts and ends on the button, moving more than 3 units per step in between.
    const engine::Vector2 at = g->tap;
    app.Drag(at, at + engine::Vector2(0, 60), 3);
    app.Drag(at + engine::Vector2(0, 60), at, 3);
    const Dump& after = app.Run();
    EXPECT_EQ(after.page, "home");
    app.Press(after.StartingWith(name + " ", "button"));
    EXPECT_EQ(app.Run().page, "viewer");
}

// ==== Index ======================================================================================

TEST(IndexPage, AllGalleriesInTextOrderWithOneSeparatorPerLetter) {
    const auto cat = ReadJson(GeneratedAssets() / "cat.json");
    size_t entries = 0;
    for (const auto& [id, c] : cat.items())
        entries += c["Galleries"].size();
    for (const std::string lang : kLangs) {
        SCOPED_TRACE(lang);
        AppSession app(lang, 1248, 780);
        app.Press(app.Start().Find("Index", "button"));
        const Dump& d = app.Run();
        ASSERT_EQ(d.page, "index");
        std::vector<std::string> names, separators;
        for (const Control& c : d.controls) {
            if (c.kind == "label") separators.push_back(c.text);
            if (c.kind == "button" && c.text.find(" (") != std::string::npos) names.push_back(c.text);
        }
        // The page is taller than the screen; the dump holds what was laid out on it.
        EXPECT_GT(names.size(), 10u);
        EXPECT_LE(names.size(), entries);
        // Letters in order, each once.
        for (size_t i = 1; i < separators.size(); ++i)
            EXPECT_LT(separators[i - 1], separators[i]);
        EXPECT_EQ(separators.front(), "A");
    }
}

TEST(IndexPage, UmlautsSortWithTheirLetterAndShareItsSeparator) {
    const auto root = MakePagesFixture();
    for (const std::string lang : kLangs) {
        SCOPED_TRACE(lang);
        AppSession app(lang, 1248, 780, root);
        app.Press(app.Start().Find("Index", "button"));
        const Dump& d = app.Run();
        const std::string pro = " (" + Lang(lang, "category", "001Prophylaxe") + ")";
        const std::string paro = " (" + Lang(lang, "category", "009Parodontologie") + ")";
        std::vector<std::string> seen;
        for (const Control& c : d.controls)
            if (c.kind == "label" || (c.kind == "button" && c.text.find(" (") != std::string::npos))
                seen.push_back(c.text);
        std::vector<std::string> want = {"A",           "Abdruck" + pro,
                                         "Ärger" + pro, "Azubi" + pro,
                                         "B",           Lang(lang, "gallery", "005Blutungsindex") + paro};
        const std::string spacer = Lang(lang, "gallery", "162Lueckenhalter");
        const std::vector<std::string> tail = {"Ö", "Öl" + pro, "oma" + pro};
        if (lang == "de") {
            want.insert(want.end(), {"L", spacer + pro});
            want.insert(want.end(), tail.begin(), tail.end());
        } else {
            want.insert(want.end(), tail.begin(), tail.end());
            want.insert(want.end(), {spacer.substr(0, 1), spacer + pro});
        }
        EXPECT_EQ(seen, want);
    }
}

// The separators' letters stand in a jump row at the lower edge, wholly on the screen in both
// orientations; a tap brings its letter's separator into view (or, near the end, the end of the list)
// and opens nothing below it; an entry shown after a jump opens as usual.
TEST(IndexPage, TheJumpRowBringsEachLetterIntoView) {
    const struct Screen { int w, h; } screens[] = {{1248, 780}, {780, 1248}};
    for (const std::string lang : kLangs)
        for (const Screen& s : screens) {
            SCOPED_TRACE(lang + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            AppSession app(lang, s.w, s.h);
            app.Press(app.Start().Find("Index", "button"));
            const Dump& d = app.Run();
            ASSERT_EQ(d.page, "index");
            std::vector<std::string> separators, letters;
            std::vector<const Control*> jumps;
            for (const Control& c : d.controls) {
                if (c.kind == "label") separators.push_back(c.text);
                if (c.name.starts_with("jump to ")) {
                    jumps.push_back(&c);
                    letters.push_back(c.text);
                    EXPECT_EQ(c.name, "jump to " + c.text);
                }
            }
            EXPECT_EQ(letters, separators) << "one jump button per separator, in order";
            ASSERT_GE(jumps.size(), 3u);
            float rowTop = static_cast<float>(s.h);
            for (const Control* j : jumps) {
                EXPECT_GE(j->rect.x, 0);
                EXPECT_LE(j->rect.x + j->rect.width, s.w) << j->text;
                EXPECT_LE(j->rect.y + j->rect.height, s.h) << j->text;
                EXPECT_GE(j->rect.width, 40) << "big enough for a finger";
                rowTop = std::min(rowTop, j->rect.y);
            }
            const std::map<std::string, engine::Vector2> at = [&] {
                std::map<std::string, engine::Vector2> m;
                for (const Control* j : jumps)
                    m[j->text] = j->tap;
                return m;
            }();
            // Forth to the middle, on to the end, back to the start.
            for (const std::string& letter : {letters[letters.size() / 2], letters.back(), letters.front()}) {
                SCOPED_TRACE(letter);
                app.Tap(at.at(letter));
                const Dump& after = app.Run();
                ASSERT_EQ(after.page, "index") << "the tap went to the row, not to an entry under it";
                const Control* sep = after.Find(letter, "label");
                ASSERT_NE(sep, nullptr);
                EXPECT_GT(sep->rect.height, 0) << "the separator is on the screen";
                EXPECT_GE(sep->rect.y, 0);
                EXPECT_LE(sep->rect.y + sep->rect.height, rowTop) << "and not under the row";
            }
            // Back at the start; the entry right after a jump to the middle letter opens.
            app.Tap(at.at(letters[letters.size() / 2]));
            const Dump& middle = app.Run();
            const Control* sep = middle.Find(letters[letters.size() / 2], "label");
            ASSERT_NE(sep, nullptr);
            const Control* entry = nullptr;
            for (const Control& c : middle.controls)
                if (c.kind == "button" && c.rect.y > sep->rect.y && c.rect.height > 0 &&
                    c.text.find(" (") != std::string::npos && (!entry || c.rect.y < entry->rect.y))
                    entry = &c;
            ASSERT_NE(entry, nullptr);
            const std::string name = entry->text;
            app.Press(entry);
            const Dump& viewer = app.Run();
            EXPECT_EQ(viewer.page, "viewer");
            EXPECT_TRUE(viewer.Find(name, "box")) << name;
        }
}

// ==== Viewer =====================================================================================

// The fixture's gallery "162", opened from the home page.
// The picture's rectangle (a zero one when there is no picture: the check then fails, not the test).
engine::Rect PictureRect(const Dump& d) {
    const Control* p = d.Picture();
    EXPECT_TRUE(p) << "no picture on the page " << d.page;
    return p ? p->rect : engine::Rect();
}

struct Viewer {
    AppSession app;
    std::string lang;
    explicit Viewer(const std::string& l = "de", int w = 1248, int h = 780, float dpi = 160)
        : app(l, w, h, MakePagesFixture(), dpi), lang(l) {
        app.Press(app.Start().Find(Lang(l, "category", "001Prophylaxe"), "button"));
        app.Press(app.Run().StartingWith(Lang(l, "gallery", "162Lueckenhalter") + " ", "button"));
        app.Run();
    }
    std::string Title(const char* image) const { return Lang(lang, "image", std::string(image) + ".Title"); }
    // The image shown: the picture's resource path, or the placeholder's title.
    std::string Shown() const {
        const Dump& d = app.dump();
        if (const Control* p = d.Picture()) return p->image;
        for (const Control& c : d.controls)
            if (c.kind == "box" && c.rect.height > 200) return "placeholder:" + c.text;
        return "";
    }
    bool WaitFor(const std::string& shown) {
        return app.RunUntil([&](const Dump&) { return Shown() == shown; });
    }
    void Swipe(float dx) {
        const engine::Vector2 c(app.width() / 2.0f, app.height() / 2.0f);
        app.Drag(c, c + engine::Vector2(dx, 0));
    }
};

TEST(Viewer, OpensFromHomeWithTheGalleryNameAndFromTheIndexWithItsCategory) {
    Viewer v;
    const Dump& d = v.app.dump();
    ASSERT_EQ(d.page, "viewer");
    EXPECT_TRUE(d.Find("Lückenhalter", "box"));
    EXPECT_EQ(v.Shown(), "Gallery/a_pic.png");
    // The unzoomed picture: the largest 4:3 area, centred (1040 x 780 at x = 104).
    EXPECT_EQ(PictureRect(d), engine::Rect(104, 0, 1040, 780));

    AppSession app("de", 1248, 780, MakePagesFixture());
    const Dump& home = app.Start();
    // The thumbnail on its button; a gallery whose thumbnail is missing shows the button without one.
    app.Press(home.Find("Prophylaxe", "button"));
    const Dump& open = app.Run();
    ASSERT_TRUE(open.Find("Lückenhalter \u25A1\u25A0\u25A0\u25A0", "button"));
    EXPECT_EQ(open.Find("Lückenhalter \u25A1\u25A0\u25A0\u25A0")->image, "Gallery/thumb/thumb_162.png");
    ASSERT_TRUE(open.Find("Ärger ", "button"));
    EXPECT_EQ(open.Find("Ärger ", "button")->image, "");
    app.Press(open.Find("Index", "button"));
    app.Press(app.Run().Find("Lückenhalter (Prophylaxe)", "button"));
    const Dump& fromIndex = app.Run();
    EXPECT_EQ(fromIndex.page, "viewer");
    EXPECT_TRUE(fromIndex.Find("Lückenhalter (Prophylaxe)", "box"));
}

TEST(Viewer, SwipesWrapAroundArrowsStopAtTheEnds) {
    Viewer v("en");
    const std::string a = "Gallery/a_pic.png", b = "Gallery/b_pic.png";
    const std::string c = "placeholder:" + v.Title("t233Lingualbogen"),
                      d = "placeholder:" + v.Title("t246NanceHaltebogen");
    ASSERT_EQ(v.Shown(), a);
    // First image: only the forward arrow.
    EXPECT_TRUE(v.app.dump().WithImage("Controls/btn_forward", "button"));
    EXPECT_FALSE(v.app.dump().WithImage("Controls/btn_back", "button"));
    // Right to left shows the next image, the last one wraps to the first.
    for (const std::string& want : {b, c, d, a}) {
        v.Swipe(-300);
        EXPECT_TRUE(v.WaitFor(want)) << want << " shown: " << v.Shown();
    }
    // Left to right from the first wraps to the last.
    v.Swipe(300);
    EXPECT_TRUE(v.WaitFor(d));
    EXPECT_TRUE(v.app.dump().WithImage("Controls/btn_back", "button"));
    EXPECT_FALSE(v.app.dump().WithImage("Controls/btn_forward", "button"));
    // The back arrow steps back; at the first image the arrows do not wrap.
    for (const std::string& want : {c, b, a}) {
        v.app.Press(v.app.dump().WithImage("Controls/btn_back", "button"));
        EXPECT_TRUE(v.WaitFor(want)) << want;
    }
    EXPECT_FALSE(v.app.dump().WithImage("Controls/btn_back", "button"));
    // A missing and a broken picture were each shown twice and logged once.
    EXPECT_EQ(Count(v.app.log, "gallery picture Gallery/c_missing.png"), 1) << v.app.log;
    EXPECT_EQ(Count(v.app.log, "gallery picture Gallery/d_corrupt.png"), 1) << v.app.log;
    EXPECT_EQ(v.app.exitCode, 0);
}

TEST(Viewer, PinchZoomsWhenFastPanStaysInsideAndZoomNeverDropsBelowFit) {
    Viewer v;
    const engine::Rect fit(104, 0, 1040, 780);
    ASSERT_EQ(PictureRect(v.app.dump()), fit);
    const engine::Vector2 c(624, 390);
    // A pinch slower than 2 pixels per second does not zoom.
    v.app.Pinch(c, 200, 206, 3, 120);
    EXPECT_EQ(PictureRect(v.app.Run()), fit);
    // Fingers moving apart quickly by 60 units: half as large again, centred.
    v.app.Pinch(c, 200, 260);
    const engine::Rect zoomed = PictureRect(v.app.Run());
    EXPECT_EQ(zoomed.width, 1560);
    EXPECT_EQ(zoomed.height, 1170);
    EXPECT_NEAR(zoomed.x + zoomed.width / 2, 624, 1);
    EXPECT_NEAR(zoomed.y + zoomed.height / 2, 390, 1);
    // A drag pans the zoomed picture (the picture follows the finger), but never leaves a gap.
    v.app.Drag(c, c + engine::Vector2(80, 0));
    const engine::Rect panned = PictureRect(v.app.Run());
    EXPECT_NEAR(panned.x, zoomed.x + 80, 2);
    EXPECT_NEAR(panned.y, zoomed.y, 1);
    EXPECT_EQ(v.Shown(), "Gallery/a_pic.png"); // zoomed, a drag is no swipe
    const struct {
        const char* what;
        engine::Vector2 from, to;
        float x, y; // where the picture ends up
    } pans[] = {
        {"far to the right", {300, 390}, {900, 390}, 0, zoomed.y},
        {"far to the left", {900, 390}, {300, 390}, 1248 - 1560, zoomed.y},
        {"far up", {624, 150}, {624, 650}, 1248 - 1560, 780 - 1170},
        {"far down", {624, 650}, {624, 150}, 1248 - 1560, 0},
    };
    for (const auto& p : pans) {
        SCOPED_TRACE(p.what);
        v.app.Drag(p.from, p.to);
        v.app.Drag(p.from, p.to);
        const engine::Rect r = PictureRect(v.app.Run());
        EXPECT_EQ(r.x, p.x);
        EXPECT_EQ(r.y, p.y);
    }
    // Pinching in further than the start: exactly the fitted picture again.
    v.app.Pinch(c, 600, 40);
    EXPECT_EQ(PictureRect(v.app.Run()), fit);
    // Unzoomed, a drag does not pan; lifted more than 100 units to the right it shows the previous
    // image (wrapping to the last).
    v.app.Drag(c, c + engine::Vector2(60, 0));
    EXPECT_EQ(PictureRect(v.app.Run()), fit);
    EXPECT_EQ(v.Shown(), "Gallery/a_pic.png");
    v.app.Drag(c, c + engine::Vector2(140, 0));
    EXPECT_TRUE(v.WaitFor("placeholder:" + v.Title("t246NanceHaltebogen")));
}

TEST(Viewer, ATapTogglesTheDescriptionOnlyAwayFromTheEdgesAndWhenShort) {
    Viewer v("en");
    const std::string descr = v.Title("t410LueckenhalterHerausnehmbar") + " - " +
                              Lang("en", "image", "t410LueckenhalterHerausnehmbar.Descr");
    auto shown = [&] { return v.app.dump().Find(descr, "box") != nullptr; };
    ASSERT_TRUE(shown());
    const struct {
        const char* what;
        float x;
        int holdFrames;
        bool toggles;
    } cases[] = {
        {"a tap in the middle", 624, 1, true},
        {"another tap", 624, 1, true},
        {"a tap 100 units from the left", 100, 1, false},
        {"a tap 100 units from the right", 1148, 1, false},
        {"a touch of 8 seconds", 624, 480, false},
        {"a tap just inside the zone", 160, 1, true},
    };
    bool expect = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v.app.Hold({c.x, 500}, c.holdFrames);
        v.app.Run();
        if (c.toggles) expect = !expect;
        EXPECT_EQ(shown(), expect);
    }
    // A tap on an arrow pages and leaves the description as it is.
    v.app.Press(v.app.dump().WithImage("Controls/btn_forward", "button"));
    EXPECT_TRUE(v.WaitFor("Gallery/b_pic.png"));
    EXPECT_EQ(v.app.dump().OfKind("box").size(), expect ? 2u : 1u);
}

TEST(Viewer, BackButtonAndBackKeyReturnToThePageAndAnEmptyGalleryCanBeLeft) {
    Viewer v;
    v.app.Press(v.app.dump().Find("Zurück", "button"));
    const Dump& home = v.app.Run();
    EXPECT_EQ(home.page, "home");
    // The category stays open.
    v.app.Press(home.StartingWith("Lückenhalter ", "button"));
    EXPECT_EQ(v.app.Run().page, "viewer");
    v.app.BackKey();
    EXPECT_EQ(v.app.Run().page, "home");

    // A gallery without images: its title and the back button, nothing else.
    v.app.Press(v.app.dump().Find("Parodontologie", "button"));
    v.app.Press(v.app.Run().StartingWith("Blutungsindex", "button"));
    const Dump& empty = v.app.Run();
    EXPECT_EQ(empty.page, "viewer");
    EXPECT_FALSE(empty.Picture());
    EXPECT_FALSE(empty.WithImage("Controls/btn_forward"));
    EXPECT_FALSE(empty.WithImage("Logo/3d"));
    v.app.Press(empty.Find("Zurück", "button"));
    EXPECT_EQ(v.app.Run().page, "home");
    EXPECT_EQ(v.app.exitCode, 0);
}

TEST(Viewer, ThreeDButtonHandsTheImagesFindingsAndTitleToThe3DScreen) {
    const struct {
        int swipes; // from the first image
        const char* image;
        bool tooth11, tooth12;
        const char* stoppedAt;
    } cases[] = {
        {1, "t418LueckenhalterFestsitzend", false, true, "null"}, // "6|0||21|11||"
        {2, "t233Lingualbogen", true, true, "null"},              // "" still hands over "6|0||"
        {3, "t246NanceHaltebogen", false, true, "2"},             // stops at its third record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        Viewer v;
        // The first image has no 3D view: no 3D button.
        EXPECT_FALSE(v.app.dump().WithImage("Logo/3d", "button"));
        for (int i = 0; i < c.swipes; ++i)
            v.Swipe(-300);
        v.app.Run(20);
        const std::string before = v.Shown();
        const Control* three = v.app.dump().WithImage("Logo/3d", "button");
        ASSERT_TRUE(three);
        v.app.Press(three);
        ASSERT_TRUE(v.app.RunUntil([](const Dump& d) { return d.page == "3d"; }));
        // The 3D screen's title: gallery name and image title.
        EXPECT_TRUE(v.app.dump().Find("Lückenhalter - " + v.Title(c.image), "box"));
        ASSERT_TRUE(v.app.RunUntil([&](const Dump&) { return v.app.scene().contains("stoppedAt"); }));
        v.app.Run(30);
        const nlohmann::json& scene = v.app.scene();
        std::set<std::string> objects;
        for (const auto& o : scene.at("objects"))
            objects.insert(o.at("name").get<std::string>());
        EXPECT_EQ(objects.count("11_Master") == 1, c.tooth11);
        EXPECT_EQ(objects.count("12_Master") == 1, c.tooth12);
        EXPECT_EQ(scene.at("stoppedAt").dump(), c.stoppedAt);
        // Back from the 3D screen: the viewer at the same image, now in the head scene.
        v.app.Press(v.app.dump().Find("Zurück", "button"));
        EXPECT_TRUE(v.app.RunUntil([&](const Dump& d) { return d.page == "viewer" && v.Shown() == before; }))
            << v.Shown() << " instead of " << before;
        EXPECT_EQ(v.app.exitCode, 0);
    }
}

TEST(Viewer, PictureFillsTheLargest4To3AreaOfTheCanvas) {
    const struct {
        int w, h;
        float dpi;
        engine::Rect picture; // screen pixels
    } cases[] = {
        {1248, 780, 160, {104, 0, 1040, 780}},           // ratio 1.6: s = 780 / 768
        {780, 1248, 160, {0, 331, 780, 585}},            // portrait: s = 780 / 1024
        {1024, 768, 132, {0, 0, 1024, 768}},             // exactly 4:3
        {2560, 1600, 320, {213.33f, 0, 2133.33f, 1600}}, // a 1248 x 780 canvas at 2.05 pixels per unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Viewer v("de", c.w, c.h, c.dpi);
        const Control* p = v.app.dump().Picture();
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->rect.x, c.picture.x, 0.5f);
        EXPECT_NEAR(p->rect.y, c.picture.y, 0.5f);
        EXPECT_NEAR(p->rect.width, c.picture.width, 0.5f);
        EXPECT_NEAR(p->rect.height, c.picture.height, 0.5f);
    }
}

} // namespace
} // namespace sarnevo::test
