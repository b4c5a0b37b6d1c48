// What the app says on the terminal: by default only what a user can act on (warnings and errors, such
// as a findings record that cannot be read), every diagnostic line with --verbose or SARNEVO_VERBOSE;
// a log file asked for keeps every line either way, and a headless run asked for none writes none.
#include "tests/app/DumpRun.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace sarnevo::apptest {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Terminal, ShowsWhatAUserCanActOnAndTheRestWhenAskedWhileTheLogKeepsEverything) {
    // The user's own doing: a findings string with a record that cannot be read. Not theirs: the relay
    // maker's certificates that do not ship, and the head mode written at every change.
    const std::string findings = "6|0||14|11|0|4|9|-1|-1|-1||14|xx|zz||";
    const DumpedRun first = RunApp({"--findings", findings}, "", 10);
    ASSERT_FALSE(first.frames.empty()) << first.log;
    const json* solid = FindNamed(first.last(), "solid head");
    ASSERT_NE(solid, nullptr);
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-terminal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "input.txt";
    std::ofstream(script) << Press(*solid, 10);

    const struct Case {
        const char* what;
        std::vector<std::string> options;
        std::map<std::string, std::string> env;
        bool diagnostics; // on the terminal
    } cases[] = {
        {"by default", {}, {}, false},
        {"--verbose", {"--verbose"}, {}, true},
        {"--verbose after the options", {"--frames", "14", "--verbose"}, {}, true},
        {"SARNEVO_VERBOSE=1", {}, {{"SARNEVO_VERBOSE", "1"}}, true},
        {"SARNEVO_VERBOSE=0", {}, {{"SARNEVO_VERBOSE", "0"}}, false},
        {"with a log file", {"--log", (dir / "logs" / "run.log").string()}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {
            SARNEVO_APP_EXE, "--headless", "--frames", "14",      "--findings",
            findings,        "--input",    script,     "--prefs", (dir / "p.json").string()};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        std::map<std::string, std::string> env = c.env;
        env.emplace("SARNEVO_VERBOSE", "");
        env["XDG_STATE_HOME"] = (dir / "state").string();
        const test::Output o = test::RunProgram(argv, env);
        ASSERT_EQ(o.exitCode, 0) << c.what << "\n" << o.err;
        const std::string term = o.out + o.err;
        EXPECT_NE(term.find("record 2"), std::string::npos) << c.what << ": the user's own doing is shown\n"
                                                            << term;
        EXPECT_EQ(term.find("CertStore") != std::string::npos, c.diagnostics) << c.what << "\n" << term;
        EXPECT_EQ(term.find("BM_SolidHead") != std::string::npos, c.diagnostics) << c.what << "\n" << term;
    }
    // The log file has every line, whatever the terminal showed.
    const std::string log = Slurp(dir / "logs" / "run.log");
    for (const char* line : {"CertStore", "BM_SolidHead", "record 2"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_FALSE(fs::exists(dir / "state")) << "a headless run writes no log of its own";
    fs::remove_all(dir);
}

// Every command takes the switch, not only the app.
TEST(Terminal, ToolCommandsTakeTheVerboseSwitch) {
    const test::Output o = test::RunProgram({SARNEVO_APP_EXE, "findings", "check", "6|0||", "--verbose"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const test::Output help = test::RunProgram({SARNEVO_APP_EXE, "--help"});
    EXPECT_NE((help.out + help.err).find("--verbose"), std::string::npos);
    EXPECT_NE((help.out + help.err).find("SARNEVO_VERBOSE"), std::string::npos);
}

} // namespace
} // namespace sarnevo::apptest
