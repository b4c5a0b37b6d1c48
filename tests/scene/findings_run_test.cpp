// Executing findings strings: order, the stop at the first record that cannot run, and what stays.
#include "scene/Interface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace sarnevo;

namespace {
// Gender (command 6) needs no scene objects, so it shows how far a string ran.
class FindingsRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::CreateEmptyScene("findings-run");
        engine::Application::SetNumberFormat({",", "."});
        iface = engine::GameObject::Create("Interface")->AddComponent<Interface>();
    }
    void TearDown() override { engine::SceneManager::UnloadAll(); }
    Interface* iface = nullptr;
};
} // namespace

TEST_F(FindingsRun, StopsAtTheFirstRecordThatCannotRunAndKeepsWhatRanBefore) {
    struct Case {
        const char* text;
        int gender;
        std::optional<int> stoppedAt;
    };
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"6|1", 0, std::nullopt}, // no record separator: nothing runs
        {"6|1||", 1, std::nullopt},
        {"||6|1||", 0, std::nullopt}, // an empty record ends the string
        {"6|1||||6|0||", 1, std::nullopt},
        {"6|2||", 0, std::nullopt}, // out of range: ignored
        {"6|-1||", 0, std::nullopt},
        {"99|1||-1||6|1||", 1, std::nullopt}, // unknown numbers are skipped
        {"6|1||14|11|0|1||6|0||", 1, 1},      // too few fields
        {"6|1||x||6|0||", 1, 1},              // command number is no number
        {"6|1||6|||6|0||", 1, 1},             // empty int field
        {"6|1||21|5||6|0||", 1, 1},           // a tooth number without slot fails the operation
    };
    for (const auto& c : cases) {
        iface->iGender = 0;
        iface->ParseBefundDataString(c.text);
        EXPECT_EQ(iface->iGender, c.gender) << c.text;
        EXPECT_EQ(iface->iLastStoppedAt, c.stoppedAt) << c.text;
    }
}

TEST_F(FindingsRun, AStopWritesOneLogLineNamingRecordCommandAndField) {
    sarnevo::test::LogCapture log;
    iface->ParseBefundDataString("6|1||9|0||14|11|0|x|0|-1|-1|-1||6|0||");
    ASSERT_EQ(iface->iLastStoppedAt, 2);
    int lines = 0;
    for (const auto& l : log.lines)
        if (l.find("findings: record 2") != std::string::npos) {
            ++lines;
            EXPECT_NE(l.find("command 14"), std::string::npos) << l;
            EXPECT_NE(l.find("field 3"), std::string::npos) << l;
        }
    EXPECT_EQ(lines, 1);
}

TEST_F(FindingsRun, NumbersReadTheSameWhateverTheDeviceFormat) {
    // The device's own number format (German, English) must not change what a string means.
    for (const engine::NumberFormat& fmt : {engine::NumberFormat{",", "."}, engine::NumberFormat{".", ","}}) {
        engine::Application::SetNumberFormat(fmt);
        for (const char* real : {"0,5", "0.5"}) {
            iface->iGender = 0;
            iface->ParseBefundDataString(std::string("7|0|") + real + "||6|1||");
            EXPECT_EQ(iface->iGender, 1) << real;
            EXPECT_FALSE(iface->iLastStoppedAt) << real;
        }
        // A digit-group separator does not read on any device: the string stops there.
        iface->iGender = 0;
        iface->ParseBefundDataString("6|1||7|0|1.000,5||6|0||");
        EXPECT_EQ(iface->iGender, 1);
        EXPECT_EQ(iface->iLastStoppedAt, 1);
    }
}

TEST_F(FindingsRun, SetBefundStoresTheStringsAndMarksThemNew) {
    Interface::bNewBefund = false;
    Interface::SetBefund("6|1||", "b", "c");
    EXPECT_EQ(Interface::sBefund1, "6|1||");
    EXPECT_EQ(Interface::sBefund2, "b");
    EXPECT_EQ(Interface::sBefund3, "c");
    EXPECT_TRUE(Interface::bNewBefund);
}

TEST_F(FindingsRun, ShowBefundOutsideZeroToTwoDoesNothing) {
    Interface::SetBefund("6|1||", "", "");
    for (int nr : {-1, 3}) {
        iface->ShowBefund(nr);
        EXPECT_EQ(iface->runningRoutines(), 0u);
    }
    EXPECT_TRUE(Interface::bNewBefund);
}
