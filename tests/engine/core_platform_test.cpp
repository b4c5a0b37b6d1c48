// Preferences, locale facts and touch input.
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {
class Prefs : public ::testing::Test {
protected:
    void SetUp() override {
        saved = PlayerPrefs::path();
        dir = fs::temp_directory_path() / ("sarnevo-prefs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = dir / "sub" / "prefs.json";
    }
    void TearDown() override {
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
    PlayerPrefs::SetString("unsaved", "x");

    PlayerPrefs::SetPath(file); // reload from disk
    EXPECT_EQ(PlayerPrefs::GetString("kalterovesmiraid"), "4711");
    EXPECT_EQ(PlayerPrefs::GetInt("count"), -3);
    EXPECT_EQ(PlayerPrefs::GetString("umlaut"), "Zähne");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetInt("umlaut", 7), 7); // not a number: the fallback
    // No temporary files are left beside the store.
    int files = 0;
    for (auto& e : fs::directory_iterator(file.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Prefs, ACorruptFileIsKeptAsideAndLogged) {
    fs::create_directories(file.parent_path());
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
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST(Locale, NumberFormatsComeFromTheLocaleData) {
    EXPECT_EQ(Application::NumberFormatFor("de_DE").decimalSeparator, ",");
    EXPECT_EQ(Application::NumberFormatFor("de_DE").groupSeparator, ".");
    EXPECT_EQ(Application::NumberFormatFor("en_US").decimalSeparator, ".");
    EXPECT_EQ(Application::NumberFormatFor("en_US").groupSeparator, ",");
    EXPECT_EQ(Application::NumberFormatFor("de_CH").decimalSeparator, ".");
}

TEST(Locale, LanguageFromTheEnvironment) {
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* v : vars)
        unsetenv(v);
    setenv("LANG", "de_AT.UTF-8", 1);
    EXPECT_EQ(Application::systemLanguage(), "de");
    setenv("LC_ALL", "fr_FR", 1);
    EXPECT_EQ(Application::systemLanguage(), "fr");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Application::systemLanguage(), "en");
    for (const char* v : vars)
        unsetenv(v);
}

TEST(TouchInput, PhasesAndDeltasAcrossFrames) {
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
    Input::QueueTouch(0, TouchPhase::Moved, {110, 95});
    Input::QueueTouch(0, TouchPhase::Moved, {120, 90});
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, -10));
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, 0.2f, 1e-5f);
    Input::QueueTouch(0, TouchPhase::Ended, {120, 90});
    Input::QueueKey(KeyCode::Escape, true);
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::Reset();
}
