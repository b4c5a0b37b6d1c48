// The 3D screen's controller without the app around it: slot numbering, the hand-over announcement,
// and what it sets up on the head scene when it starts.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"

#include "engine/platform/Screen.h"
#include "shell/Global.h"
#include "viewer/DentureControl.h"
#include "viewer/Testcontainer.h"
#include "viewer/TransferParams.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

// Each quadrant has eight slots: the first digit is slot / 8 + 1, the second slot % 8 + 1. Slot 24
// gives 4 and 1, so 41; slot 15 gives 2 and 8, so 28.
TEST(DentureControl, SlotsNumberTeethAsTheSceneModelDoes) {
    struct Case {
        int slot;
        const char* fdi;
    } cases[] = {{0, "11"}, {7, "18"}, {8, "21"}, {15, "28"}, {16, "31"}, {24, "41"}, {31, "48"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DentureControl::GetFDIForIndex(c.slot), c.fdi);
        EXPECT_EQ(Testcontainer::GetFDIForIndex(c.slot), c.fdi);
    }
    // All 32 slots are compared with the scene model's own function, so the two numberings cannot
    // drift apart unnoticed.
    for (int slot = 0; slot < 32; ++slot)
        EXPECT_EQ(DentureControl::GetFDIForIndex(slot), GetFDIForIndex(slot)) << slot;
}

// The fields are static, so each first gets a value other than the expected one; otherwise the
// test could pass without the call doing anything. No frame runs, as the reset must be immediate.
TEST(DentureControl, AHandOverResetsTheChoiceAndOpacityAtOnce) {
    DentureControl::iLastResult = 2;
    DentureControl::fCurrentOpacity = 0;
    DentureControl::bReset = false;
    DentureControl::NotifyNewCall();
    EXPECT_EQ(DentureControl::iLastResult, 0);
    EXPECT_FLOAT_EQ(DentureControl::fCurrentOpacity, 1);
    EXPECT_TRUE(DentureControl::bReset);
}

TEST(DentureControl, StartingKeepsTheDisplayOnAndShowsTheHandOver) {
    // Starts from the system setting, so that NeverSleep below can only come from starting the
    // controller.
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::SystemSetting);
    TransferParams::Clear();
    TransferParams::param1 = "6|1||14|11|0|4|9|-1|-1|-1||";
    Global::b3dMode = true;
    Interface* itf = test::LoadHeadScene();
    ASSERT_NE(itf, nullptr);
    auto* dc = engine::GameObject::Find("MainCamera")->AddComponent<DentureControl>();
    // Must be set before the first frame, because Start runs in it.
    dc->myInterface = itf;
    test::RunFrames(1); // Start
    // Waits until the scene's routines are done and the new string is taken up, for at most 30
    // frames; the checks below catch a timeout.
    test::RunUntil([&] { return itf->runningRoutines() == 0 && !Interface::bNewBefund; }, 30);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_TRUE(Global::bIn3DScene);
    EXPECT_EQ(itf->GetGender(), 1) << "the hand-over's string was shown";
    EXPECT_TRUE(engine::GameObject::Find("11_Crown")->GetComponent<engine::MeshRenderer>()->enabled);

    // The way back: 2D again, the head solid and hidden.
    dc->Hide3DVisualization();
    EXPECT_FALSE(Global::b3dMode);
    EXPECT_TRUE(Global::bBackTo2D);
    EXPECT_EQ(itf->GetMode(), BM_SolidHead);
    EXPECT_FALSE(itf->goIvories->activeSelf());
    // These globals outlive the test and would make later ones believe they are in the 3D screen.
    Global::bIn3DScene = false;
    Global::bBackTo2D = false;
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::SystemSetting);
}

} // namespace
} // namespace sarnevo
