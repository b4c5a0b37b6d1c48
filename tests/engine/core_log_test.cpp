// The log file: every level goes in, a grown file is moved aside at the next start, and one run never
// writes more than its bound.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LogFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("sarnevo-log-" + std::to_string(::getpid()));
    fs::path file = dir / "sub" / "app.log";
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override {
        engine::Log::SetFile("");
        fs::remove_all(dir);
    }
};

TEST_F(LogFile, KeepsEveryLevelAndMovesAGrownFileAside) {
    ASSERT_TRUE(engine::Log::SetFile(file.string())) << "the folder is made";
    engine::Log::Info("an info line");
    engine::Log::Warning("a warning");
    engine::Log::Error("an error");
    EXPECT_EQ(Slurp(file), "an info line\nwarning: a warning\nerror: an error\n");

    // Small: the next start appends. Grown past the bound: it becomes app.log.1 and a new one starts.
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    engine::Log::Info("second run");
    EXPECT_NE(Slurp(file).find("an error\nsecond run\n"), std::string::npos);
    engine::Log::SetFile("");
    std::ofstream(file, std::ios::app) << std::string(static_cast<size_t>(engine::Log::kMaxFileBytes), 'x');
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    engine::Log::Info("third run");
    EXPECT_EQ(Slurp(file), "third run\n");
    EXPECT_NE(Slurp(fs::path(file.string() + ".1")).find("second run"), std::string::npos);
}

TEST_F(LogFile, ARunThatKeepsLoggingStopsAtTheBoundAndSaysSo) {
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    const std::string line(1000, 'y');
    for (long written = 0; written < engine::Log::kMaxFileBytes + 100'000; written += 1001)
        engine::Log::Info(line);
    const std::string text = Slurp(file);
    EXPECT_LT(static_cast<long>(text.size()), engine::Log::kMaxFileBytes + 2000);
    EXPECT_NE(text.find("[log full"), std::string::npos);
}

TEST_F(LogFile, AFileThatCannotBeOpenedLeavesTheLogWithoutOne) {
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "a file, not a folder";
    EXPECT_FALSE(engine::Log::SetFile((dir / "plain" / "app.log").string()));
    engine::Log::Info("still logs"); // no crash, nothing written anywhere
    EXPECT_FALSE(fs::exists(dir / "plain" / "app.log"));
}

} // namespace
