// `sarnevo handout` as an integrator runs it: a gallery page with the image's texts from the language
// tables, and bad input that ends with a non-zero exit, one line saying why and no file. And the 3D
// screen's handout button, pressed in the app itself.
#include "tests/support/AppRun.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These tests run the built app as a separate process, mostly through its handout command, and
// judge it by exit code, console text and the files it leaves. A shell helper runs each command
// line and returns its output with the error stream folded in. The fixture gives every test a
// fresh temporary folder, so a check that nothing was written can simply look for an empty one.
// Finished PDFs are read back with the poppler tools for text, images, page size and brightness.
// The last test presses the button on the 3D screen instead and looks into the preferred folder.
struct Result {
    int exitCode = -1;
    std::string output;
};

// Findings strings are full of bars, which the shell would take as pipes. Inside single quotes
// only the quote itself needs care: it closes the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The redirection is added at the end of the command, so messages on the error stream land in the
// same text as normal output.
Result Shell(const std::string& command) {
    const sarnevo::test::Output o = sarnevo::test::RunProgram({"/bin/sh", "-c", command + " 2>&1"});
    return {o.exitCode, o.out};
}

struct HandoutCommand : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/sarnevo-handout-cmd-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The arguments go to the shell as they stand, so callers quote each value that holds a bar, a
    // space or a path.
    Result Handout(const std::string& args) { return Shell(Quote(SARNEVO_APP_EXE) + " handout " + args); }
};

const std::string kGallery = "6|0||9|2||1|0||5|33||10|10|0|35|5e-1||15|33|118|1|0|-1|-1|-1||";

TEST_F(HandoutCommand, AGalleryPageCarriesTheImageTextsInTheChosenLanguage) {
    const struct {
        const char* lang;
        const char* title;
        const char* caption;
        const char* date;
    } cases[] = {{"de", "Endodontie - Wurzelstiftkappe", "Wurzelstiftkappe aus Gold", "Datum:"},
                 {"en", "Endodontics - Post cap", "Gold root cap with post", "Date:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const fs::path pdf = dir / (std::string(c.lang) + ".pdf");
        const Result r =
            Handout("--findings " + Quote(kGallery) + " --image t037WurzelstiftkappeGold --title " +
                    Quote(c.title) + " --lang " + c.lang + " --size 320x200 -o " + Quote(pdf));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "") << "nothing on the console when it works";
        const Result text = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -");
        for (const char* s : {c.title, c.caption, c.date})
            EXPECT_NE(text.output.find(s), std::string::npos) << s << " in:\n" << text.output;
        // The spaces around the word pick out a row whose type column reads image, which shows
        // that the picture is embedded in the page.
        EXPECT_NE(Shell("pdfimages -list " + Quote(pdf)).output.find(" image "), std::string::npos);
    }
}

// The search moves on by one character after a hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Mean brightness 0-1 of each page rendered at 40 dpi in grey.
std::vector<double> PageBrightness(const fs::path& pdf, const fs::path& dir) {
    // pdftoppm appends the page number to the given prefix, giving page-1.pgm and so on. It pads
    // the number with zeros from ten pages up, so this reader is for documents of at most nine
    // pages.
    Shell("pdftoppm -r 40 -gray " + Quote(pdf) + " " + Quote(dir / "page"));
    std::vector<double> out;
    for (int i = 1; i < 10; ++i) {
        std::ifstream f(dir / ("page-" + std::to_string(i) + ".pgm"), std::ios::binary);
        if (!f) break;
        std::string magic;
        int w = 0, h = 0, max = 0;
        f >> magic >> w >> h >> max;
        // Exactly one whitespace byte stands between the PGM header and the pixels. Leaving it
        // unread would shift the pixels by one.
        f.get();
        std::vector<unsigned char> px(static_cast<size_t>(w) * h);
        f.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
        double sum = 0;
        for (unsigned char p : px)
            sum += p;
        // With one byte per pixel, 0 is black and 1 is white, so a page half black and half white
        // gives 0.5.
        out.push_back(px.empty() ? 0 : sum / px.size() / 255.0);
    }
    return out;
}

// A patient's findings and two plans, as a practice hands them over: each changed tooth is named with
// its state in words, in the page's language, on pages a printer lays down lightly; the practice's
// header stands on the page when it is set and is left out when it is not.
TEST_F(HandoutCommand, APatientsPlansNameEachChangedToothInWordsOnLightPages) {
    // Unlike a single painted cell, all 256 grid values are 3 here. The page must still name the
    // surface just once, as caries (occlusal).
    std::string caries = "4|16|111|0";
    for (int i = 4; i < 260; ++i)
        caries += "|3";
    const std::string now =
        "6|1||21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|9|-1|-1|-1||21|45||14|45|0|1|0|-1|-1|-1||" + caries +
        "||";
    // Both plans begin with the whole of the present findings, so only what is added differs: 46
    // here and 45 in the alternative. Only those two are expected with an arrow from the old state
    // to the new.
    const std::string plan = now + "21|46||14|46|0|3|0|-1|-1|-1||14|46|0|4|13|-1|-1|-1||";
    // Three objects on tooth 45 must come out as one phrase, implant with ceramic crown, and not
    // as three separate entries.
    const std::string alt =
        now + "21|45||14|45|0|27|11|-1|-1|-1||14|45|0|36|11|-1|-1|-1||14|45|0|4|13|-1|-1|-1||";
    const struct {
        const char* lang;
        const char* paper;
        const char* pageSize;
        bool practice;
        std::vector<std::string> says;
    } cases[] = {
        {"de",
         "a4",
         "595.28 x 841.89",
         false,
         {"Befund", "Regelversorgung", "Alternativversorgung", "16: Karies (okklusal)", "45: fehlt",
          "36: Krone, Gold", "46: gesund \u2192 Krone, Keramik",
          "45: fehlt \u2192 Implantat mit Krone, Keramik", "Notizen"}},
        {"en",
         "letter",
         "612 x 792",
         true,
         {"Findings", "Standard plan", "Alternative plan", "16: caries (occlusal)", "45: missing",
          "36: crown, gold", "46: healthy \u2192 crown, ceramic",
          "45: missing \u2192 implant with ceramic crown", "Notes", "Zahnarztpraxis Dr. Berger",
          "Hauptstraße 5, 12345 Musterstadt", "Phone 030 123456"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const fs::path pdf = dir / (std::string(c.lang) + ".pdf");
        const fs::path prefs = dir / (std::string(c.lang) + "-prefs.json");
        // Without a practice no file is written, so the preferences path below names a file that
        // does not exist and the header has nothing to show.
        if (c.practice) {
            std::ofstream(prefs) << R"({"practiceName": "Zahnarztpraxis Dr. Berger",)"
                                 << R"( "practiceAddress": "Hauptstraße 5, 12345 Musterstadt",)"
                                 << R"( "practicePhone": "030 123456"})";
        }
        // The variable is set for this one command only, which keeps the preferences of whoever
        // runs the tests out of the result.
        const Result r = Shell("SARNEVO_PREFS=" + Quote(prefs) + " " + Quote(SARNEVO_APP_EXE) +
                               " handout --findings " + Quote(now) + " --plan " + Quote(plan) + " --alt " +
                               Quote(alt) + " --title 'Maria Müller, *27.09.1950, #1002' --lang " + c.lang +
                               " --paper " + c.paper + " -o " + Quote(pdf));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string text = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -").output;
        for (const auto& s : c.says)
            EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
        for (const char* s : {"Zahnarztpraxis", "Telefon", "Phone"}) {
            if (!c.practice) {
                EXPECT_EQ(text.find(s), std::string::npos) << "an empty header is left out: " << s;
            }
        }
        // pdfinfo gives the size in points, 72 to the inch, so letter paper of 8.5 by 11 inches
        // reads 612 x 792.
        EXPECT_NE(Shell("pdfinfo " + Quote(pdf)).output.find(c.pageSize), std::string::npos);
        const auto light = PageBrightness(pdf, dir);
        ASSERT_FALSE(light.empty());
        // A page with a tenth of its area solid black and the rest white still passes at 0.9,
        // while a quarter black gives 0.75 and fails.
        for (double b : light)
            EXPECT_GT(b, 0.8) << "a page prints dark";
    }
}

TEST_F(HandoutCommand, AGalleryImageByItsCatalogueKeyShowsItsOwnFindingsAndItsTitleOnce) {
    const fs::path pdf = dir / "g.pdf";
    // Neither findings nor a title is given, so the key 037 alone has to supply the picture, its
    // heading and its description.
    const Result r = Handout("--image 037 --lang de -o " + Quote(pdf));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string text = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " -").output;
    EXPECT_EQ(Count(text, "Wurzelstiftkappe aus Gold"), 1u) << text;
    EXPECT_GT(text.size(), 200u) << "the description stands below the picture:\n" << text;
    EXPECT_EQ(Shell("pdfimages -list " + Quote(pdf)).output.find(" image ") != std::string::npos, true);
    // A key that is no image says so.
    const Result bad = Handout("--image 99999 -o " + Quote(dir / "x.pdf"));
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}

TEST_F(HandoutCommand, BadInputEndsWithOneLineAndNoFile) {
    const fs::path out = dir / "out.pdf";
    // Exit code 2 goes with arguments that are refused as such, the file ending and the language;
    // 1 goes with findings or a folder that cannot be used. Findings, plan and alternative count
    // as strings 1 to 3, so a plan without an alternative is reported as string 3 being empty.
    const struct {
        std::string args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"--findings '' -o " + Quote(out), 1, "findings string 1 is empty"},
        {"--findings " + Quote(kGallery) + " --plan " + Quote(kGallery) + " -o " + Quote(out), 1,
         "findings string 3 is empty"},
        {"--findings '6|0||14|99|x||' -o " + Quote(out), 1, "stops at record 1"},
        {"--findings " + Quote(kGallery) + " -o " + Quote(dir / "missing" / "out.pdf"), 1, "cannot write in"},
        {"--findings " + Quote(kGallery) + " -o " + Quote(dir / "out.txt"), 2, ".pdf or a .png"},
        {"--findings " + Quote(kGallery) + " --lang fr -o " + Quote(out), 2, "--lang must be de or en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Handout(c.args + " --size 320x200");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // The first line break must also be the last character. Empty output would satisfy this
        // comparison by wrapping around, but it already fails the check for the message above.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
        // The cases share one folder, so a leftover from one would also fail those after it. It
        // also shows that the absent folder named missing is not created.
        EXPECT_TRUE(fs::is_empty(dir)) << "a file was left behind";
    }
}

TEST_F(HandoutCommand, TheScreenButtonWritesIntoThePreferredFolderAndSaysSo) {
    for (const char* lang : {"de", "en"}) {
        SCOPED_TRACE(lang);
        sarnevo::test::AppRun run;
        run.lang = lang;
        run.extraArgs = {"--findings", kGallery};
        // Neither this folder nor its parent exists yet, so the app has to create both levels
        // before it can save.
        const fs::path folder = dir / lang / "Handzettel";
        std::ofstream(run.prefsFile()) << "{\"handoutFolder\": \"" << folder.string() << "\"}";
        const auto shown = run.Run(90);
        ASSERT_EQ(shown.last().page, "3d");
        const auto* button = shown.last().FindImage("Controls/ic_handout");
        ASSERT_NE(button, nullptr) << "no handout button on the 3D screen";
        for (const auto& c : shown.last().controls)
            if (&c != button && c.kind == "button") {
                // Two rectangles are apart when one ends before the other begins in either
                // direction. Touching edges are allowed: a button ending at x 15 is clear of one
                // starting at 15, but not of one starting at 14 in the same row.
                const bool apart = c.rect.x + c.rect.width <= button->rect.x ||
                                   button->rect.x + button->rect.width <= c.rect.x ||
                                   c.rect.y + c.rect.height <= button->rect.y ||
                                   button->rect.y + button->rect.height <= c.rect.y;
                EXPECT_TRUE(apart) << "covers " << c.text << c.image;
            }
        // The button's position comes from the run to frame 90. The press is scripted for frame
        // 100, and the run to 160 leaves about sixty frames for the files and the message.
        run.script.Tap(100, button->tap);
        const auto after = run.Run(160);
        ASSERT_EQ(after.exitCode, 0) << after.output;
        ASSERT_TRUE(fs::is_directory(folder)) << "the folder is made";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().extension().string());
        // A directory is listed in no fixed order, so the endings are sorted before comparing. The
        // exact list also rules out any further file.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".pdf", ".png"}));
        const std::string saved = std::string(lang) == "de" ? "Handzettel gespeichert: " : "Handout saved: ";
        bool said = false;
        // The file name is not known beforehand, so the message only has to begin with the saved
        // text in the right language and contain .pdf.
        for (const auto& c : after.last().controls)
            said |= c.text.rfind(saved, 0) == 0 && c.text.find(".pdf") != std::string::npos;
        EXPECT_TRUE(said) << "a message names the file";
    }
}

} // namespace
