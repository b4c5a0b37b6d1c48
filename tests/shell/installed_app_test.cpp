// What an installed app needs besides its screens: a clear stop when its assets are missing, finding
// them when started by name through PATH, and a manual page that keeps up with --help.
#include "tests/support/AppRun.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace sarnevo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a shell command line, returning its exit code and what it wrote to stdout and stderr.
int Shell(const std::string& cmd, const fs::path& out, std::string& output) {
    const sarnevo::test::Output o = sarnevo::test::RunProgram(
        {"/bin/sh", "-c", cmd + " >'" + out.string() + "' 2>&1"}, {}, "", std::chrono::minutes(5));
    output = ReadAll(out);
    return o.exitCode;
}

class InstalledApp : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sarnevo-installed-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(InstalledApp, MissingOrHalfRemovedAssetsStopTheAppWithOneMessageNamingTheFolder) {
    const fs::path assets = SARNEVO_TEST_ASSETS;
    struct Case {
        const char* what;
        const char* folder;
        bool create, withHeadScene;
        const char* missing;
    };
    const Case cases[] = {
        {"wrong --assets", "no-such-folder", false, false, "Scenes/brenvik.glb, cat.json"},
        {"empty folder", "empty", true, false, "Scenes/brenvik.glb, cat.json"},
        {"half removed: the scene is there, the catalogue is not", "half", true, true, "cat.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / c.folder;
        if (c.create) fs::create_directories(folder / "Scenes");
        if (c.withHeadScene) fs::create_symlink(assets / "Scenes/brenvik.glb", folder / "Scenes/brenvik.glb");
        test::AppRun run;
        run.extraArgs = {"--assets", folder.string()};
        const auto r = run.Run(5);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(r.frames.empty()) << "no frame ran";
        EXPECT_EQ(r.output, "sarnevo: the app's assets are missing: no " + std::string(c.missing) + " in " +
                                folder.string() +
                                ". Build the assets, reinstall the package, or pass --assets DIR.\n");
    }
}

TEST_F(InstalledApp, StartedByNameThroughPathTheAppFindsItsOwnAssetsNotTheWorkingFolders) {
    // A folder called assets in the working folder, as in a user's home, must not be taken for the
    // app's: the app is looked up by what it runs, not by the name it was started with.
    fs::create_directories(dir / "assets");
    std::string output;
    const int rc =
        Shell("cd '" + dir.string() +
                  "' && env -u SARNEVO_ASSETS PATH='" SARNEVO_BIN_DIR
                  "':\"$PATH\" sarnevo --headless --frames 3 --prefs '" +
                  (dir / "prefs.json").string() + "' --gui-dump '" + (dir / "gui.jsonl").string() + "'",
              dir / "out.txt", output);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_NE(ReadAll(dir / "gui.jsonl").find("\"frame\":3"), std::string::npos) << output;
}

// The manual page's text as a reader sees it: roff's escaped hyphens and font changes undone.
std::string ManText() {
    std::string t = ReadAll(SARNEVO_MANPAGE), plain;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '-') {
            plain += '-';
            ++i;
        } else if (t[i] == '\\' && i + 2 < t.size() && t[i + 1] == 'f') {
            i += 2;
        } else {
            plain += t[i];
        }
    }
    return plain;
}

bool HasWord(const std::string& text, const std::string& word) {
    auto part = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !part(text[at - 1])) &&
            (at + word.size() == text.size() || !part(text[at + word.size()])))
            return true;
    return false;
}

TEST_F(InstalledApp, ManualPageNamesEveryCommandAndOptionOfHelp) {
    std::string help;
    ASSERT_EQ(Shell("'" SARNEVO_BIN_DIR "/sarnevo' --help", dir / "help.txt", help), 0) << help;
    const std::string man = ManText();
    std::set<std::string> commands, options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line);
        std::string tok, words;
        while (tokens >> tok && tok != "sarnevo") {
        }
        bool inWords = true;
        while (tokens >> tok) {
            // Command words are lower-case letters and hyphens ("findings", "scene-dump"); the first
            // other token ("FILE", "bundle.json", "[--x") starts the usage.
            const bool word = std::islower(static_cast<unsigned char>(tok[0])) &&
                              tok.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
            if (inWords && word) {
                words += (words.empty() ? "" : " ") + tok;
                continue;
            }
            inWords = false;
            // Options: "--name" or "-o", possibly inside brackets or after a bar.
            for (size_t at = tok.find('-'); at != std::string::npos; at = tok.find('-', at + 1)) {
                if (at > 0 && tok[at - 1] != '[' && tok[at - 1] != '|') continue;
                size_t end = at;
                while (end < tok.size() &&
                       (tok[end] == '-' || std::islower(static_cast<unsigned char>(tok[end]))))
                    ++end;
                const std::string opt = tok.substr(at, end - at);
                if (opt.size() > 1 && opt != "--") options.insert(opt);
                at = end;
            }
        }
        if (!words.empty()) commands.insert(words);
    }
    ASSERT_GE(commands.size(), 8u) << help;
    ASSERT_TRUE(options.count("--headless") && options.count("--min-colours") && options.count("-o")) << help;
    for (const std::string& c : commands)
        EXPECT_TRUE(HasWord(man, "sarnevo " + c)) << "command not in the manual page: " << c;
    for (const std::string& o : options)
        EXPECT_TRUE(HasWord(man, o)) << "option not in the manual page: " << o;
}

} // namespace
} // namespace sarnevo
