// Preferences, the log's line limit, locale facts and touch input.
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Runs PlayerPrefs, Log, Application, Input and Time through their static interfaces and compares
// what they return, log and leave on disk. The preference tests share a fixture that points the
// store at a path in a temporary folder and puts the old path back afterwards, because the store
// belongs to the whole process. SetPath is the step that reads the file, clears leftovers and
// moves damaged files aside, so a test puts the files it needs on disk before that call. A
// LogCapture has to exist before the call whose message it should hold. Input events are queued
// first and become visible with the next frame.
class Prefs : public ::testing::Test {
protected:
    void SetUp() override {
        saved = PlayerPrefs::path();
        // The process number keeps two test runs on one machine out of each other's folder.
        dir = fs::temp_directory_path() / ("sarnevo-prefs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The folder "sub" is not created here, so a test that saves without making it also checks
        // that Save creates missing folders.
        file = dir / "sub" / "prefs.json";
    }
    void TearDown() override {
        // The store leaves the temporary file before the folder is deleted, so later tests do not
        // work on a path that is gone.
        PlayerPrefs::SetPath(saved);
        fs::remove_all(dir);
    }
    fs::path saved, dir, file;
};
} // namespace

TEST_F(Prefs, ValuesSurviveASaveAndReload) {
    PlayerPrefs::SetPath(file);
    EXPECT_FALSE(PlayerPrefs::HasKey("kalterovesmiraid"));
    PlayerPrefs::SetString("kalterovesmiraid", "4711");
    PlayerPrefs::SetInt("count", -3);
    PlayerPrefs::SetString("umlaut", "Zähne");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Set after Save, so it exists in memory alone and the reload below has to drop it.
    PlayerPrefs::SetString("unsaved", "x");

    PlayerPrefs::SetPath(file); // reload from disk
    EXPECT_EQ(PlayerPrefs::GetString("kalterovesmiraid"), "4711");
    EXPECT_EQ(PlayerPrefs::GetInt("count"), -3);
    EXPECT_EQ(PlayerPrefs::GetString("umlaut"), "Zähne");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetInt("umlaut", 7), 7); // not a number: the fallback
    // No temporary files are left beside the store.
    int files = 0;
    // is_regular_file adds 0 or 1, so the sum is 1 when prefs.json stands alone and 2 if a
    // temporary file stayed behind.
    for (auto& e : fs::directory_iterator(file.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Prefs, ACorruptFileIsKeptAsideAndLogged) {
    fs::create_directories(file.parent_path());
    // The text ends inside a string value. The unnamed stream is closed at the end of the
    // statement, so the bytes are on disk before SetPath reads them.
    std::ofstream(file) << "{\"kalterovesmiraid\": \"12";
    sarnevo::test::LogCapture log;
    PlayerPrefs::SetPath(file);
    EXPECT_FALSE(PlayerPrefs::HasKey("kalterovesmiraid"));
    EXPECT_TRUE(log.Contains("unreadable"));
    bool aside = false;
    for (auto& e : fs::directory_iterator(file.parent_path()))
        aside |= e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
    PlayerPrefs::SetString("k", "v");
    // Saving works here because the damaged file has been moved away and nothing unread would be
    // overwritten.
    EXPECT_TRUE(PlayerPrefs::Save());
}

namespace {
// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// rfind with position 0 can match at the start alone, which makes it a "starts with" test. The
// folder must exist, or the iterator throws, and the order of the result is not defined.
std::vector<fs::path> Beside(const fs::path& file, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}
} // namespace

TEST_F(Prefs, AFileThatCannotBeReadIsLeftAloneAndNeverSavedOver) {
    // A folder where the file should be cannot be read by anyone, root included; a file without read
    // permission only stops other users.
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Case> cases = {{"a folder", [&] {
                                    fs::create_directories(file);
                                    std::ofstream(file / "inside") << "mine";
                                }}};
    if (::geteuid() != 0)
        cases.push_back({"no read permission", [&] {
                             std::ofstream(file) << "{\"kalterovesmiraid\": \"4711\"}";
                             fs::permissions(file, fs::perms::none);
                         }});
    for (const Case& c : cases) {
        // The whole folder goes, because one case leaves a directory at the path where the next
        // needs a plain file.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make();
        sarnevo::test::LogCapture log;
        PlayerPrefs::SetPath(file);
        EXPECT_TRUE(log.Contains("cannot be read")) << c.what;
        EXPECT_FALSE(log.Contains("kept as")) << c.what;
        EXPECT_TRUE(Beside(file, "prefs.json.corrupt-").empty()) << c.what << ": nothing is moved aside";
        PlayerPrefs::SetString("k", "v");
        EXPECT_FALSE(PlayerPrefs::Save()) << c.what << ": the unread file is not replaced";
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << c.what;
        if (fs::is_directory(file)) {
            EXPECT_EQ(Slurp(file / "inside"), "mine");
        }
        // Undoes perms::none. The add option leaves the bits already set as they are.
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(Prefs, EverySetAsideKeepsItsOwnFileAndAFailedOneIsNotReportedAsKept) {
    fs::create_directories(file.parent_path());
    // Two corrupt files within one second each keep their content.
    for (const char* bad : {"{first", "[\"second\"]"}) {
        // The first text is not JSON at all; the second is valid JSON but has an array at the top
        // instead of keys, and counts as corrupt too.
        std::ofstream(file) << bad;
        PlayerPrefs::SetPath(file);
    }
    // A set of contents ignores names and folder order. Had the second file replaced the first,
    // one entry would be missing.
    std::set<std::string> kept;
    for (const auto& p : Beside(file, "prefs.json.corrupt-"))
        kept.insert(Slurp(p));
    EXPECT_EQ(kept, (std::set<std::string>{"{first", "[\"second\"]"}));

    // A file that cannot be moved (a kernel file is not JSON and stays where it is): no "kept as", and
    // no save over it.
    sarnevo::test::LogCapture log;
    PlayerPrefs::SetPath("/proc/self/status");
    EXPECT_FALSE(log.Contains("kept as"));
    EXPECT_TRUE(log.Contains("could not be moved aside"));
    EXPECT_FALSE(PlayerPrefs::Save());
}

TEST_F(Prefs, TemporariesOfInterruptedSavesAreRemovedAtStart) {
    fs::create_directories(file.parent_path());
    // The large process numbers lie above the highest one Linux can give out, 4194304, so no
    // process can hold them. Process 1 exists as long as the system runs.
    struct Case {
        const char* name;
        bool stays;
    } cases[] = {
        {"prefs.json.tmp-99999999", false},          // no such process: a killed save
        {"prefs.json.tmp-99999998-0a1b2c3d", false}, // the same, with a random part
        {"prefs.json.tmp-1", true},                  // a running process may be saving now
        {"prefs.json.tmp-1-0a1b2c3d", true},
        {"prefs.json.tmp-notapid", true}, // not ours
        {"other.json.tmp-99999999", true},
    };
    for (const Case& c : cases)
        std::ofstream(file.parent_path() / c.name) << "{}";
    PlayerPrefs::SetPath(file);
    // The last name has a dead process number as well but belongs to another store, so it must
    // stay.
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(file.parent_path() / c.name), c.stays) << c.name;
}

TEST_F(Prefs, SaveIsOwnerOnlyAndWritesThroughNoPlantedLink) {
    fs::create_directories(file.parent_path());
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "original";
    PlayerPrefs::SetPath(file);
    // Links at the names a save of this process could be guessed to use.
    const std::string pid = std::to_string(::getpid());
    // The links are made after SetPath, so the clean-up done there cannot remove them before the
    // save.
    for (const std::string& n : std::vector<std::string>{".tmp", ".tmp-" + pid, ".tmp-" + pid + "-0"}) {
        fs::path link = file;
        // += appends to the file name, giving prefs.json.tmp, where / would start a new path
        // level.
        link += n;
        fs::create_symlink(victim, link);
    }
    PlayerPrefs::SetString("kalterovesmiraid", "4711");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Opening one of the links for writing would have changed the victim's content.
    EXPECT_EQ(Slurp(victim), "original");
    EXPECT_FALSE(fs::is_symlink(file));
    // The mask drops special bits such as set-user-ID, so the comparison covers just the nine
    // access bits: read and write for the owner, nothing for others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    PlayerPrefs::SetPath(file);
    EXPECT_EQ(PlayerPrefs::GetString("kalterovesmiraid"), "4711");
}

TEST(LogLines, ALongMessageIsCutAtACharacterBoundaryAndSaysSo) {
    const size_t max = Log::kMaxLine;
    struct Case {
        std::string message;
        std::string kept; // the part before the note; the whole message when nothing is cut
        size_t left;      // bytes left out
    };
    const std::string ascii(max, 'a');
    // A two-byte character across the limit goes whole.
    const std::string straddle = std::string(max - 1, 'a') + "\xC3\xA4" + "tail";
    // A message of exactly max bytes stays whole. The straddling one has its two-byte character at
    // bytes max - 1 and max, so the cut moves back to max - 1 and leaves out 2 + 4 = 6 bytes.
    const Case cases[] = {
        {"short", "short", 0},
        {ascii, ascii, 0},
        {ascii + "b", ascii, 1},
        {straddle, std::string(max - 1, 'a'), 6},
        {std::string(10 << 20, 'x'), std::string(max, 'x'), (10u << 20) - max},
    };
    for (const Case& c : cases) {
        sarnevo::test::LogCapture log;
        Log::Warning(c.message);
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string& line = log.lines[0];
        if (c.left == 0) {
            EXPECT_EQ(line, c.message);
            continue;
        }
        // The note is added on top of the limit, so a cut line is longer than kMaxLine. A failure
        // prints just the end of the line, from max - 8 on.
        EXPECT_EQ(line, c.kept + "… [cut: " + std::to_string(c.left) + " more bytes]")
            << line.substr(max - 8);
    }
}

TEST(Locale, NumberFormatsComeFromTheLocaleData) {
    EXPECT_EQ(Application::NumberFormatFor("de_DE").decimalSeparator, ",");
    EXPECT_EQ(Application::NumberFormatFor("de_DE").groupSeparator, ".");
    EXPECT_EQ(Application::NumberFormatFor("en_US").decimalSeparator, ".");
    EXPECT_EQ(Application::NumberFormatFor("en_US").groupSeparator, ",");
    // Same language as de_DE but another separator, so the region must count and not just the
    // language.
    EXPECT_EQ(Application::NumberFormatFor("de_CH").decimalSeparator, ".");
}

TEST(Locale, LanguageFromTheEnvironment) {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Any of these set outside the test would otherwise influence the first result.
    for (const char* v : vars)
        unsetenv(v);
    setenv("LANG", "de_AT.UTF-8", 1);
    EXPECT_EQ(Application::systemLanguage(), "de");
    // LANG still says de_AT, so "fr" shows that LC_ALL wins.
    setenv("LC_ALL", "fr_FR", 1);
    EXPECT_EQ(Application::systemLanguage(), "fr");
    // "C" names no language, and English is expected in its place.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Application::systemLanguage(), "en");
    for (const char* v : vars)
        unsetenv(v);
}

TEST(TouchInput, PhasesAndDeltasAcrossFrames) {
    // Input and time are static, so touches, keys and clock values from earlier tests must be
    // cleared.
    Input::Reset();
    Time::Reset();
    auto frame = [] {
        Time::BeginFrame(0.1f);
        Input::BeginFrame();
    };
    Input::QueueTouch(0, TouchPhase::Began, {100, 100});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Two moves within one frame become one: from (100, 100) to (120, 90) the delta is (20, -10).
    Input::QueueTouch(0, TouchPhase::Moved, {110, 95});
    Input::QueueTouch(0, TouchPhase::Moved, {120, 90});
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, -10));
    // The touch began in the first frame and next changed in the third, so two frames of 0.1 have
    // passed.
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, 0.2f, 1e-5f);
    Input::QueueTouch(0, TouchPhase::Ended, {120, 90});
    Input::QueueKey(KeyCode::Escape, true);
    frame();
    // An ended touch can be seen for one frame and is gone in the next, and GetKeyDown likewise
    // lasts one frame. GetKey stays true because no release was queued.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::Reset();
}
