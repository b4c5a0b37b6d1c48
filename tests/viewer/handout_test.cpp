// The patient handout: file names and paper, the page layout at print resolution, the PDF and PNG made
// from the head scene (read back with poppler's tools), putting back the string that was showing, and
// bad input that must leave no file behind.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"
#include "tests/support/Process.h"

#include "engine/assets/Texture2D.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Offscreen.h"
#include "scene/SceneDump.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "viewer/Handout.h"
#include "viewer/HandoutMaker.h"
#include "viewer/TransferParams.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace sarnevo {
namespace {

namespace fs = std::filesystem;
using handout::Paper;

// A fresh folder per test, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/sarnevo-handout-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    // Removal is recursive, so a test may leave files and nested folders behind in it.
    ~TempFolder() { fs::remove_all(path); }
    // Lists the direct entries only, subfolders included. directory_iterator gives no fixed order,
    // so the names are sorted; tests can then compare the whole list against an exact one.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Runs the command through the shell, so callers put paths in single quotes. Only the out member
// of the result is kept: a tool that fails shows up as missing text or pictures in the caller's
// checks.
std::string Output(const std::string& command) {
    return sarnevo::test::RunProgram({"/bin/sh", "-c", command}).out;
}

// A fixed time, 24 December 2026, 14:03:09, so that file names can be compared literally. tm_year
// counts from 1900 and tm_mon from 0, which makes 11 December. The one-digit minute and second
// show the zero padding: 14-03-09.
const std::tm kNoon = [] {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 9;
    return t;
}();

TEST(HandoutNames, TitlesBecomeNamesInsideTheFolder) {
    // A run of unusable characters becomes a single underscore, as ", *" does in the patient's
    // title, and none is left at either end. If nothing usable remains, the name falls back to
    // Handout. The literal with the broken bytes is split in two because a hex escape would
    // otherwise take the following "e" as one more hex digit.
    const struct {
        std::string title, name;
    } cases[] = {
        {"Parodontologie - Gingivitis", "2026-12-24_14-03-09_Parodontologie_-_Gingivitis.pdf"},
        {"Hans Müller, *01.02.1960, #1001", "2026-12-24_14-03-09_Hans_Müller_01.02.1960_1001.pdf"},
        {"../../etc/passwd", "2026-12-24_14-03-09_etc_passwd.pdf"},
        {"a/b\\c:d", "2026-12-24_14-03-09_a_b_c_d.pdf"},
        {"\x1b[31mrot\nneu\x7f", "2026-12-24_14-03-09_31mrot_neu.pdf"},
        {"Stra\xC3\x9F"
         "e \xFF\xFE",
         "2026-12-24_14-03-09_Straße.pdf"}, // broken UTF-8 is dropped
        {"", "2026-12-24_14-03-09_Handout.pdf"},
        {"...", "2026-12-24_14-03-09_Handout.pdf"},
        // Direction overrides, joiners and wide spaces are no letters: a title cannot make the name read
        // as something else.
        {"Anna\u202Egpj.exe", "2026-12-24_14-03-09_Anna_gpj.exe.pdf"},
        {"A\u2066B\u2069\u200FC\u200BD\u00A0E\u3000F", "2026-12-24_14-03-09_A_B_C_D_E_F.pdf"},
        {"\u0417\u0443\u0431 \u6B6F 3\u00B2",
         "2026-12-24_14-03-09_\u0417\u0443\u0431_\u6B6F_3.pdf"},  // a superscript is no digit
        {"Mu\u0308ller", "2026-12-24_14-03-09_Mu\u0308ller.pdf"}, // an accent written after its letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(handout::FileName(kNoon, c.title, "pdf"), c.name) << c.title;

    // A long title is cut at a character boundary and the name stays a single path component.
    std::string longTitle;
    // Each ä is two bytes in UTF-8, so 60 of them make 120 bytes, well past the 80 that the check
    // below allows for the title.
    for (int i = 0; i < 60; ++i)
        longTitle += "ä";
    const std::string n = handout::FileName(kNoon, longTitle, "png");
    // 19 bytes of time stamp and an underscore, at most 80 bytes of title, and 4 for ".png". A cut
    // through the middle of an ä would leave a broken byte, which CleanText drops, and the next
    // comparison would fail.
    EXPECT_LE(n.size(), 20u + 80u + 4u);
    EXPECT_EQ(handout::CleanText(n), n) << "still valid UTF-8";
    EXPECT_EQ(fs::path(n).filename().string(), n);

    TempFolder dir;
    const std::string name = handout::FileName(kNoon, "Titel", "pdf");
    EXPECT_EQ(handout::FreePath(dir.path, name), dir.path / name);
    // The temporary stream is closed at the end of this statement, so the file exists when
    // FreePath looks again. The counter then goes before the extension, starting at 2.
    std::ofstream(dir.path / name) << "x";
    EXPECT_EQ(handout::FreePath(dir.path, name), dir.path / "2026-12-24_14-03-09_Titel-2.pdf");
}

// The region decides the paper, whatever encoding or modifier follows it. A language without a
// region, or an empty locale, gets A4.
TEST(HandoutNames, PaperFollowsTheLocaleAndTheFolderThePreference) {
    const struct {
        const char* locale;
        Paper paper;
    } cases[] = {{"en_US", Paper::Letter},
                 {"fr_CA.UTF-8", Paper::Letter},
                 {"es_MX@euro", Paper::Letter},
                 {"de_DE.UTF-8", Paper::A4},
                 {"en_GB", Paper::A4},
                 {"de", Paper::A4},
                 {"", Paper::A4}};
    for (const auto& c : cases)
        EXPECT_EQ(handout::PaperForLocale(c.locale), c.paper) << c.locale;

    TempFolder dir;
    const char* oldDocs = std::getenv("XDG_DOCUMENTS_DIR");
    // The text is copied because setenv may invalidate the pointer getenv returned. After that
    // oldDocs only tells whether the variable was set at all, so that an unset one is unset again
    // and not left empty.
    const std::string keepDocs = oldDocs ? oldDocs : "";
    ::setenv("XDG_DOCUMENTS_DIR", dir.path.c_str(), 1);
    // Keeps the preferences written here inside the temporary folder.
    engine::PlayerPrefs::SetPath(dir.path / "prefs.json");
    EXPECT_EQ(handout::Folder(), dir.path / "Sarnevo");
    // The preference names the folder itself: unlike with the documents folder above, no Sarnevo
    // is appended.
    engine::PlayerPrefs::SetString(handout::kFolderKey, (dir.path / "Praxis").string());
    EXPECT_EQ(handout::Folder(), dir.path / "Praxis");
    // Preferences are shared by the whole process, so the folder key must not reach the next test.
    engine::PlayerPrefs::DeleteAll();
    if (oldDocs)
        ::setenv("XDG_DOCUMENTS_DIR", keepDocs.c_str(), 1);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(HandoutLayout, PicturesStayOnThePageApartAndPrintAtTwoHundredDpi) {
    for (Paper paper : {Paper::A4, Paper::Letter})
        for (int views : {1, 3})
            for (double aspect : {1.6, 0.62, 2.4}) {
                SCOPED_TRACE(::testing::Message() << "paper " << static_cast<int>(paper) << ", " << views
                                                  << " views, aspect " << aspect);
                const auto ps = handout::SizeOf(paper);
                const auto l = handout::LayOut(paper, views, aspect);
                // Stops here on a wrong count, since the checks below index the pictures.
                ASSERT_EQ(l.pictures.size(), static_cast<size_t>(views));
                for (size_t i = 0; i < l.pictures.size(); ++i) {
                    const auto& b = l.pictures[i];
                    // Page measures are in points, 72 to the inch, so the margin of 40 is a little
                    // over half an inch on each side.
                    EXPECT_GE(b.x, 40);
                    EXPECT_GE(b.y, 40);
                    EXPECT_LE(b.x + b.width, ps.width - 40);
                    EXPECT_LE(b.y + b.height, ps.height - 40);
                    EXPECT_NEAR(b.width / b.height, aspect, 1e-6);
                    if (i > 0) {
                        // Pictures come in reading order: each one starts below the end of the one
                        // before it or to the right of it. Touching edges are allowed.
                        const auto& a = l.pictures[i - 1];
                        EXPECT_TRUE(a.y + a.height <= b.y || a.x + a.width <= b.x) << "views overlap";
                    }
                }
                int w = 0, h = 0;
                handout::PrintPixels(paper, views, aspect, w, h);
                // Width in points over 72 is inches, and pixels over inches is the resolution: a
                // box 360 points wide is 5 inches and needs 1000 pixels. The height gets 1 dpi of
                // slack for whole pixels: at 3.125 inches, 624 pixels instead of 625 give 199.68.
                EXPECT_GE(w / (l.pictures[0].width / 72), 200.0);
                EXPECT_GE(h / (l.pictures[0].height / 72), 199.0);
            }
}

TEST(HandoutFiles, AFullDiskLeavesNoFileBehind) {
    TempFolder dir;
    engine::Image img;
    img.width = 400;
    img.height = 300;
    img.pixels.resize(400 * 300);
    // Noise, so that compression cannot squeeze the files below the limit.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run gets the same noise; the
    // unsigned arithmetic wraps by definition. The lowest byte is left out because the low bits of
    // such a generator repeat after a short period.
    for (auto& p : img.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
             static_cast<uint8_t>(seed >> 8), 255};
    }
    handout::Page page;
    page.title = "Voll";
    page.views.push_back({"", img});

    // The file size limit stands in for a full disk: writes beyond it fail as they would there.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal would
    // end the test process.
    rlimit keep{};
    ::getrlimit(RLIMIT_FSIZE, &keep);
    // Starts from a copy so that the hard limit stays as it was. Only the soft limit is lowered,
    // which an ordinary process may raise again afterwards.
    rlimit small = keep;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for every file the process writes, the test's own output included. The
    // results are therefore kept in variables and checked only after the limit is back.
    std::string pdfError, pngError;
    const bool pdf = handout::WritePdf(page, dir.path / "a.pdf", &pdfError);
    const bool png = handout::WritePng(img, dir.path / "a.png", &pngError);
    ::setrlimit(RLIMIT_FSIZE, &keep);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(pdf);
    EXPECT_FALSE(png);
    EXPECT_NE(pdfError.find("a.pdf"), std::string::npos) << pdfError;
    EXPECT_NE(pngError.find("a.png"), std::string::npos) << pngError;
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(dir.Names().empty()) << dir.Names().front();

    // And with room, both are written.
    EXPECT_TRUE(handout::WritePdf(page, dir.path / "a.pdf", &pdfError)) << pdfError;
    EXPECT_TRUE(handout::WritePng(img, dir.path / "a.png", &pngError)) << pngError;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.pdf", "a.png"}));
}

// --- from the head scene ---------------------------------------------------------------------

// Three plans of one patient that look different from the front: all teeth today, the two upper
// front teeth missing in the standard plan, all four upper incisors missing in the alternative.
const std::string kNow = "6|0||16|36|Karies||";
// The tooth is the second field, in FDI numbers: "21|21" concerns tooth 21, and the 21 in front of
// it is the kind of entry.
const std::string kPlan = "6|0||21|11||21|21||16|36|Fuellung||";
const std::string kAlt = "6|0||21|11||21|12||21|21||21|22||";

// The headless display is opened once for the whole suite, while language and scene are set up
// anew for each test.
class HandoutScene : public test::HeadSceneTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(engine::Headless::Open(320, 200, 160)); }
    static void TearDownTestSuite() {
        // The scenes go first, while the display is still open. itf_ is static and would otherwise
        // keep pointing into the unloaded scene.
        engine::SceneManager::UnloadAll();
        itf_ = nullptr;
        engine::Headless::Close();
    }
    void SetUp() override {
        test::HeadSceneTest::SetUp();
        // The system language is set before Lang() is built. Tests that switch language repeat
        // this pair of calls, so doing it here also undoes what an earlier test chose.
        engine::Application::SetSystemLanguage("en");
        Global::setLang(Lang());
    }
    // Looked up on every call. Tests set a field through one call and read the state through
    // another, so On has to return the same maker each time.
    HandoutMaker& Maker() { return *HandoutMaker::On(*itf().gameObject()); }
    // A request for the three plans, whose labels stand in the same order as the findings. shown
    // is the index of the plan on the screen; with -1 the PDF gets no screen view, three pictures
    // instead of four. Output path, modes and screen size are left to the caller.
    HandoutMaker::Request Patient(int shown) {
        HandoutMaker::Request r;
        r.findings = {kNow, kPlan, kAlt};
        r.views = 3;
        r.shown = shown;
        r.labels = {"Befund anzeigen", "Regelversorgung", "Alter. versorgung"};
        r.page.title = "Hans Müller, *01.02.1960, #1001";
        r.page.dateLine = "Datum: 24.12.2026";
        return r;
    }
    // Runs frames while the maker works; the longest frame in seconds of wall time is not measured here.
    bool Finish() {
        // Not busy covers failure as well as success, so the callers check state() next. The frame
        // limit keeps a stuck maker from hanging the run.
        return test::RunUntil([&] { return !Maker().busy(); }, 2000);
    }
};

TEST_F(HandoutScene, PatientPdfHoldsTheTitleLabelsAndThreePicturesAtPrintResolution) {
    TempFolder dir;
    itf().SetMode(BM_InvisibleHead); // the screen's mode, which the request names below
    Interface::SetBefund(kNow, kPlan, kAlt);
    itf().ShowBefund(0);
    // Showing a plan runs over several frames; the maker must start from a scene that has come to
    // rest.
    test::RunUntil([&] { return itf().runningRoutines() == 0; });
    auto r = Patient(0);
    r.headMode = BM_InvisibleHead; // the teeth in sight, so that the plans' pictures differ
    r.pdfPath = dir.path / "p.pdf";
    ASSERT_TRUE(Maker().Begin(r)) << Maker().error();
    ASSERT_TRUE(Finish());
    ASSERT_EQ(Maker().state(), HandoutMaker::State::Done) << Maker().error();

    const std::string text = Output("pdftotext -enc UTF-8 '" + r.pdfPath.string() + "' -");
    for (const char* s : {"Hans Müller, *01.02.1960, #1001", "Datum: 24.12.2026", "Befund anzeigen",
                          "Regelversorgung", "Alter. versorgung"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;

    // pdfimages -list: one line per picture with its pixel size and its resolution at the printed size.
    // Each plan's framed picture, and the view on the screen beside the plan it showed.
    const std::string list = Output("pdfimages -list '" + r.pdfPath.string() + "'");
    // Groups 1 and 2 are the pixel size, 3 and 4 the horizontal and vertical ppi, found by
    // counting back from the last two columns, size and ratio. A row ending in "200 200 90K 5%"
    // gives 200 and 200. The heading and rows of another type, such as masks, do not match and are
    // skipped.
    const std::regex line(R"(^\s*\d+\s+\d+\s+image\s+(\d+)\s+(\d+)\s+rgb.*\s(\d+)\s+(\d+)\s+\S+\s+\S+\s*$)");
    int pictures = 0;
    std::istringstream in(list);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        ++pictures;
        EXPECT_GE(std::stoi(m[3]), 200) << l;
        EXPECT_GE(std::stoi(m[4]), 200) << l;
    }
    // Three framed pictures and one view of the screen.
    EXPECT_EQ(pictures, 4) << list;
    EXPECT_TRUE(dir.Names() == std::vector<std::string>{"p.pdf"}) << "no temporary file left";

    // Each plan has its own picture: two missing incisors are a few hundred of its pixels.
    Output("pdfimages -png '" + r.pdfPath.string() + "' '" + (dir.path / "img").string() + "'");
    std::vector<std::unique_ptr<engine::Texture2D>> shots;
    // pdfimages numbers its files with leading zeros, so the sorted names are in page order. The
    // prefix leaves out the PDF itself.
    for (const auto& name : dir.Names())
        if (name.rfind("img-", 0) == 0) {
            std::ifstream f(dir.path / name, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
            // The size of 1 by 1 is a placeholder; loading the file sets the real one.
            shots.push_back(std::make_unique<engine::Texture2D>(1, 1, false));
            ASSERT_TRUE(shots.back()->LoadImage(bytes)) << name;
        }
    // In page order: the findings' framed picture and the screen's view, then the two plans' pictures.
    ASSERT_EQ(shots.size(), 4u);
    // Drops the screen's view, so that indexes 0, 1 and 2 are the findings, the standard plan and
    // the alternative.
    shots.erase(shots.begin() + 1);
    // Returns the share of pixels that differ clearly. The bounds of the first picture serve for
    // both, so the two must have the same size.
    auto differing = [](const engine::Texture2D& a, const engine::Texture2D& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const auto p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
                // The comparison applies to the whole sum and adds 0 or 1. Channel differences
                // must total more than 60 of a possible 765, so slight shading changes do not
                // count.
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
        return static_cast<double>(n) / (a.width() * a.height());
    };
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}})
        EXPECT_GT(differing(*shots[i], *shots[j]), 0.0005)
            << differing(*shots[i], *shots[j]) << "pictures " << i << " and " << j << " show the same";
}

// A patient's findings and two plans that each add one gold crown on a molar: 36 today, 46 in the
// standard plan, 26 in the alternative. Each picture frames the tooth its plan concerns, on a light
// field, so that the crown is a good part of the picture and not a few yellow pixels.
TEST_F(HandoutScene, EachPlansPictureFramesTheTeethItChangesOnALightField) {
    TempFolder dir;
    const std::string crown36 = "21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|9|-1|-1|-1||";
    const std::string now = "6|0||" + crown36;
    // Both plans repeat today's entries in front of their own. The framing has to pick out what is
    // new: the standard plan must yield 46 alone, not 36 and 46.
    const std::string plan = now + "21|46||14|46|0|3|0|-1|-1|-1||14|46|0|4|9|-1|-1|-1||";
    const std::string alt = now + "21|26||14|26|0|3|0|-1|-1|-1||14|26|0|4|9|-1|-1|-1||";
    Interface::SetBefund(now, plan, alt);
    auto r = Patient(-1);
    r.findings = {now, plan, alt};
    r.handOverMode = BM_InvisibleHead;
    r.pdfPath = dir.path / "p.pdf";
    ASSERT_TRUE(Maker().Begin(r)) << Maker().error();
    ASSERT_TRUE(Finish());
    ASSERT_EQ(Maker().state(), HandoutMaker::State::Done) << Maker().error();
    ASSERT_EQ(Maker().framings().size(), 3u);
    EXPECT_EQ(Maker().framings()[0].slots, std::vector<int>{GetIndexForFDI("36")});
    EXPECT_EQ(Maker().framings()[1].slots, std::vector<int>{GetIndexForFDI("46")});
    EXPECT_EQ(Maker().framings()[2].slots, std::vector<int>{GetIndexForFDI("26")});

    Output("pdfimages -png '" + r.pdfPath.string() + "' '" + (dir.path / "img").string() + "'");
    int pictures = 0;
    for (const auto& name : dir.Names()) {
        if (name.rfind("img-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++pictures;
        std::ifstream f(dir.path / name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
        engine::Texture2D t(1, 1, false);
        ASSERT_TRUE(t.LoadImage(bytes));
        // The gold crown's pixels: their box is the restoration's projected box.
        int x0 = t.width(), x1 = -1, y0 = t.height(), y1 = -1, gold = 0, dark = 0;
        double light = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                const auto p = t.GetPixel32(x, y);
                // Gold is bright, with red and green well above blue: (200, 160, 90) passes with
                // gaps of 110 and 70, while a tooth white such as (230, 225, 210) fails with a red
                // gap of 20.
                if (p.r > 140 && p.r - p.b > 80 && p.g > 90 && p.g - p.b > 40) {
                    ++gold;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
                // Dark means a channel average below 50 of 255.
                dark += p.r + p.g + p.b < 150;
                // Adds the pixel's mean brightness from 0 to 1, so that dividing by the pixel
                // count gives the picture's average.
                light += (p.r + p.g + p.b) / (3 * 255.0);
            }
        // Without a gold pixel the box would still be inside out and the size checks below would
        // mean nothing.
        ASSERT_GT(gold, 0) << "no gold crown in sight";
        EXPECT_GE(x1 - x0 + 1, t.width() / 3) << "crown box " << x0 << "-" << x1 << " of " << t.width();
        EXPECT_GE(y1 - y0 + 1, t.height() / 3) << "crown box " << y0 << "-" << y1 << " of " << t.height();
        EXPECT_GT(static_cast<double>(gold) / (t.width() * t.height()), 0.04);
        EXPECT_LT(static_cast<double>(dark) / (t.width() * t.height()), 0.05) << "dark fields print as ink";
        EXPECT_GT(light / (t.width() * t.height()), 0.6) << "a light picture";
    }
    EXPECT_EQ(pictures, 3);
}

TEST_F(HandoutScene, ThePngIsTheViewAsRenderedAndTheShownStringComesBack) {
    TempFolder dir;
    itf().SetMode(BM_InvisibleHead); // the denture without the head, as the 3D screen opens
    Interface::SetBefund(kNow, kPlan, kAlt);
    // Brings plan i to rest on the screen and returns a render of it, the reference for the
    // maker's own picture.
    auto show = [&](int i) {
        itf().ShowBefund(i);
        test::RunUntil([&] { return itf().runningRoutines() == 0; });
        itf().SetShowToothRoots(true); // as the 3D screen leaves it after showing a plan
        test::RunFrames(2);
        return engine::Offscreen::Render(320, 200);
    };
    const engine::Image today = show(0);
    // Plan 1 is shown last because it has to be on the screen when the maker begins; the request
    // below names the same index.
    const engine::Image view = show(1);
    ASSERT_NE(today.pixels, view.pixels) << "the plans must look different for this test to see anything";
    const nlohmann::json before = DumpScene(itf());

    auto r = Patient(1);
    r.headMode = BM_InvisibleHead;
    r.screenWidth = 320;
    r.screenHeight = 200;
    // Neither of the two folder levels exists yet, so the maker has to create both.
    ASSERT_TRUE(Maker().BeginInFolder(r, dir.path / "neu" / "Handzettel", kNoon)) << Maker().error();
    ASSERT_TRUE(Finish());
    ASSERT_EQ(Maker().state(), HandoutMaker::State::Done) << Maker().error();
    test::RunFrames(2);
    // The diff is a JSON patch, an empty list when both dumps are equal; otherwise it names the
    // paths that changed.
    const auto diff = nlohmann::json::diff(before, DumpScene(itf()));
    EXPECT_TRUE(diff.empty()) << "the plan that was showing is not showing again: "
                              << diff.dump().substr(0, 600);

    const fs::path folder = dir.path / "neu" / "Handzettel";
    const std::string stem = "2026-12-24_14-03-09_Hans_Müller_01.02.1960_1001";
    ASSERT_EQ(Maker().written().size(), 2u);
    EXPECT_EQ(Maker().written()[0], folder / (stem + ".pdf"));
    EXPECT_EQ(Maker().written()[1], folder / (stem + ".png"));

    std::ifstream f(folder / (stem + ".png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    engine::Texture2D png(1, 1, false);
    ASSERT_TRUE(png.LoadImage(bytes));
    // Sizes are compared first because the loop below reads both pictures at the same coordinates.
    ASSERT_EQ(png.width(), view.width);
    ASSERT_EQ(png.height(), view.height);
    int differ = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            // PNG is lossless, so colours have to match exactly and no tolerance is needed. Alpha
            // is not compared.
            const auto a = png.GetPixel32(x, y), b = view.At(x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differ, 0) << "pixels differ from a render of the same view";
}

TEST_F(HandoutScene, BadInputSaysWhyKeepsRunningAndLeavesNoFile) {
    TempFolder dir;
    // A regular file in the way: no folder can be created below it, whatever rights the test runs
    // with.
    std::ofstream(dir.path / "eine Datei") << "x";
    Interface::SetBefund(kNow, kPlan, kAlt);
    itf().ShowBefund(0);
    test::RunUntil([&] { return itf().runningRoutines() == 0; });
    // Two cases fail on the findings, an empty plan and one naming tooth 99, which is no FDI
    // number; the third has good findings and fails on the folder.
    const struct {
        const char* what;
        std::array<std::string, 3> findings;
        fs::path folder;
        HandoutMaker::Failure failure;
        const char* messageKey;
    } cases[] = {
        {"empty plan", {kNow, "", kAlt}, dir.path, HandoutMaker::Failure::Findings, "handoutFindingsFailed"},
        {"unreadable alternative",
         {kNow, kPlan, "6|0||14|99|x||"},
         dir.path,
         HandoutMaker::Failure::Findings,
         "handoutFindingsFailed"},
        {"folder below a file",
         {kNow, kPlan, kAlt},
         dir.path / "eine Datei" / "Handouts",
         HandoutMaker::Failure::Folder,
         "handoutFolderFailed"},
    };
    // Run in two languages because the message shown has to follow the language set at the time.
    for (const char* lang : {"de", "en"}) {
        engine::Application::SetSystemLanguage(lang);
        Global::setLang(Lang());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + lang);
            auto r = Patient(0);
            r.findings = c.findings;
            Maker().bShowMessages = true;
            // Refused at once, before any frame has run, so there is nothing to wait for and
            // busy() is already false.
            EXPECT_FALSE(Maker().BeginInFolder(r, c.folder, kNoon));
            EXPECT_EQ(Maker().failure(), c.failure);
            EXPECT_FALSE(Maker().error().empty());
            EXPECT_EQ(Maker().sMessage, Global::GetLMStr(c.messageKey));
            EXPECT_EQ(Maker().msgAlpha, 1.0f);
            EXPECT_FALSE(Maker().busy());
            // Only the file placed at the start is left: no handout, temporary file or new folder.
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"eine Datei"});
        }
    }
    // The maker and the scene go on: a good request afterwards is made.
    Maker().bShowMessages = false;
    // The same maker is used again without any reset after six refusals.
    ASSERT_TRUE(Maker().BeginInFolder(Patient(0), dir.path, kNoon)) << Maker().error();
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Maker().state(), HandoutMaker::State::Done) << Maker().error();
    // The file from the start, the PDF and the PNG.
    EXPECT_EQ(dir.Names().size(), 3u);
}

TEST_F(HandoutScene, TheScreenButtonWritesTheGalleryImageWithItsTextsIntoThePreferredFolder) {
    TempFolder dir;
    engine::PlayerPrefs::SetPath(dir.path / "prefs.json");
    engine::PlayerPrefs::SetString(handout::kFolderKey, (dir.path / "Handzettel").string());
    engine::Application::SetSystemLanguage("de");
    Global::setLang(Lang());
    // The record the gallery viewer hands over for one of the catalogue's images.
    const Img* img = nullptr;
    // Takes the first image that has a 3D string. The loop binds by reference, so img points into
    // the shared data and not at a copy that ends with the loop.
    for (const auto& [key, i] : Global::data().img)
        if (i.Param3D && !img) img = &i;
    ASSERT_NE(img, nullptr);
    // These parameters are static and outlive the test, so they are cleared here and again at the
    // end.
    TransferParams::Clear();
    TransferParams::param1 = "6|0||" + *img->Param3D;
    TransferParams::paramWindowTitle = "Galerie - " + Global::GetLITitle(img->Text);
    Interface::SetBefund(TransferParams::param1, "", "");
    itf().ShowBefund(0);
    test::RunUntil([&] { return itf().runningRoutines() == 0; });

    ASSERT_TRUE(Maker().MakeForScreen({0, -1, true, {}})) << Maker().error();
    // The refusal must leave the first job alone, which is why the checks below still expect it to
    // finish with both files.
    EXPECT_FALSE(Maker().MakeForScreen({0, -1, true, {}})) << "a second press while it works does nothing";
    ASSERT_TRUE(Finish());
    ASSERT_EQ(Maker().state(), HandoutMaker::State::Done) << Maker().error();
    ASSERT_EQ(Maker().written().size(), 2u);
    for (const auto& p : Maker().written())
        EXPECT_EQ(p.parent_path(), dir.path / "Handzettel");
    EXPECT_NE(Maker().sMessage.find(Global::GetLMStr("handoutSaved")), std::string::npos);
    EXPECT_NE(Maker().sMessage.find(Maker().written()[0].filename().string()), std::string::npos)
        << "the message names the file: " << Maker().sMessage;

    // The PDF is the first of the written files.
    const std::string text = Output("pdftotext -enc UTF-8 '" + Maker().written()[0].string() + "' -");
    const std::string both = Global::GetLIStr(img->Text);
    const std::string title = Global::GetLITitle(img->Text);
    // The full text is the title, three bytes of separator and then the description, so a title of
    // 10 bytes puts the start at 13. The piece is kept to 30 bytes because pdftotext breaks lines
    // where the page does, and a longer one could be split.
    const std::string firstWords = both.substr(title.size() + 3, 30);
    for (const std::string& s : {TransferParams::paramWindowTitle, title, firstWords, std::string("Datum:")})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
    TransferParams::Clear();
    // Removes the folder key, which would otherwise send later handouts to a folder that is gone.
    engine::PlayerPrefs::DeleteAll();
}

} // namespace
} // namespace sarnevo
