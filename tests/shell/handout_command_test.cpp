// `sarnevo handout` as an integrator runs it: a gallery page with the image's texts from the language
// tables, and bad input that ends with a non-zero exit, one line saying why and no file. And the 3D
// screen's handout button, pressed in the app itself.
#include "tests/support/AppRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process and judges it by its exit code, its console output and
// the files it leaves. The command tests go from Handout through Quote and Shell, which fills a
// Result; its exit code stays -1 if the process could not be started or was ended by a signal.
// Each test works in a temporary folder that is removed afterwards. The page test also needs the
// tools pdftotext and pdfimages on the search path. The last test drives the app through AppRun
// instead, with a scripted tap.
struct Result {
    int exitCode = -1;
    std::string output;
};

// Wraps the text in single quotes so that the shell takes it literally, which findings strings
// need because a bare bar would start a pipe. A single quote inside closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Error output is merged into standard output, so the tests see messages from either stream.
// Everything is read before pclose, which waits for the child and delivers its status.
Result Shell(const std::string& command) {
    Result r;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            r.output.append(buf, n);
        const int status = ::pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

struct HandoutCommand : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/sarnevo-handout-cmd-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    Result Handout(const std::string& args) { return Shell(Quote(SARNEVO_APP_EXE) + " handout " + args); }
};

const std::string kGallery = "6|0||9|2||1|0||5|33||10|10|0|35|5e-1||15|33|118|1|0|-1|-1|-1||";

TEST_F(HandoutCommand, AGalleryPageCarriesTheImageTextsInTheChosenLanguage) {
    // The title is passed on the command line, but the caption and the date label are not. Finding
    // them in the page shows that they were looked up for the chosen language.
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
        // The listing has a type column, and a row with "image" in it shows that the page contains
        // a picture and not only text.
        EXPECT_NE(Shell("pdfimages -list " + Quote(pdf)).output.find(" image "), std::string::npos);
    }
}

TEST_F(HandoutCommand, BadInputEndsWithOneLineAndNoFile) {
    const fs::path out = dir / "out.pdf";
    // Exit code 1 goes with findings or a folder that cannot be used, 2 with an option value that
    // is not accepted. Findings strings are counted from 1 across --findings and --plan, so two
    // given ones make the third the empty one. Records count from 0: in the third case 6|0 is
    // record 0 and the bad one is record 1.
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
        // The first line break must also be the last character. Empty output would slip through,
        // as both sides would then be the largest size_t, but the search for the message above
        // rules that out.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
        EXPECT_TRUE(fs::is_empty(dir)) << "a file was left behind";
    }
}

TEST_F(HandoutCommand, TheScreenButtonWritesIntoThePreferredFolderAndSaysSo) {
    for (const char* lang : {"de", "en"}) {
        SCOPED_TRACE(lang);
        sarnevo::test::AppRun run;
        run.lang = lang;
        run.extraArgs = {"--findings", kGallery};
        // Neither this folder nor its parent exists yet, so the app has to create both levels.
        const fs::path folder = dir / lang / "Handzettel";
        std::ofstream(run.prefsFile()) << "{\"handoutFolder\": \"" << folder.string() << "\"}";
        // The first run only finds out where the button is. The tap is then scheduled at 100 for a
        // second run up to 160, which leaves time to write the files and show the message.
        const auto shown = run.Run(90);
        ASSERT_EQ(shown.last().page, "3d");
        const auto* button = shown.last().FindImage("Controls/ic_handout");
        ASSERT_NE(button, nullptr) << "no handout button on the 3D screen";
        for (const auto& c : shown.last().controls)
            if (&c != button && c.kind == "button") {
                // Two rectangles are apart if one ends where the other begins, or earlier, on at
                // least one axis. Touching edges are allowed: a button from 0 to 50 may stand next
                // to one that starts at 50.
                const bool apart = c.rect.x + c.rect.width <= button->rect.x ||
                                   button->rect.x + button->rect.width <= c.rect.x ||
                                   c.rect.y + c.rect.height <= button->rect.y ||
                                   button->rect.y + button->rect.height <= c.rect.y;
                EXPECT_TRUE(apart) << "covers " << c.text << c.image;
            }
        run.script.Tap(100, button->tap);
        const auto after = run.Run(160);
        ASSERT_EQ(after.exitCode, 0) << after.output;
        ASSERT_TRUE(fs::is_directory(folder)) << "the folder is made";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().extension().string());
        // Directory iteration has no fixed order, so the endings are sorted before the comparison,
        // which also demands exactly two files.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".pdf", ".png"}));
        const std::string saved = std::string(lang) == "de" ? "Handzettel gespeichert: " : "Handout saved: ";
        bool said = false;
        for (const auto& c : after.last().controls)
            said |= c.text.rfind(saved, 0) == 0 && c.text.find(".pdf") != std::string::npos;
        EXPECT_TRUE(said) << "a message names the file";
    }
}

} // namespace
