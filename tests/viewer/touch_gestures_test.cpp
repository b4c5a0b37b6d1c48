// The touch camera's gestures on the generated head scene: one-finger orbit with its threshold and
// flick, two-finger zoom within its limits, the three-finger mouth, double-tap focus, and touches that
// end badly.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"

#include "engine/core/Engine.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sarnevo {
namespace {

using engine::GameObject;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

class TouchGestures : public test::HeadSceneTest {
protected:
    void SetUp() override {
        test::HeadSceneTest::SetUp();
        hook_ = engine::Engine::AddHook(engine::Engine::Stage::Input, [] { engine::Input::BeginFrame(); });
        engine::Input::Reset();
        itf().SetMode(BM_InvisibleHead);
        tc().isFreezed = false;
        tc().ResetView();
        tc().iTapCount = 0;
        tc().vLastDeltaVelocity = Vector2(0);
        tc().bThreeFingerGestureMode = false;
        test::RunFrames(40); // no tap pending, no focus animation running
    }
    void TearDown() override {
        engine::Engine::RemoveHook(hook_);
        engine::Input::Reset();
        engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    }
    TouchCameraController& tc() { return *itf().tcCameraController; }
    engine::Camera& cam() { return *GameObject::Find("MainCamera")->GetComponent<engine::Camera>(); }
    float Fov() { return cam().fieldOfView; }

    static void Touch(int finger, TouchPhase phase, Vector2 p) {
        engine::Input::QueueTouch(finger, phase, p);
    }
    // One finger down at from, moved by step per frame n times, lifted.
    void Drag(Vector2 from, Vector2 step, int n, bool lift = true) {
        Touch(0, TouchPhase::Began, from);
        test::RunFrames(1);
        Vector2 p = from;
        for (int i = 0; i < n; ++i) {
            p += step;
            Touch(0, TouchPhase::Moved, p);
            test::RunFrames(1);
        }
        if (lift) {
            Touch(0, TouchPhase::Ended, p);
            test::RunFrames(1);
        }
        test::RunFrames(1); // the second tap is seen in the frame after it
    }
    // Fingers a and b (and a resting one for the mouth) spread apart (or together) by step per frame.
    void Spread(int fingers, float startHalf, float step, int n) {
        const Vector2 c(624, 390);
        const int a = fingers == 3 ? 1 : 0, b = a + 1;
        if (fingers == 3) Touch(0, TouchPhase::Began, c - Vector2(0, 150));
        Touch(a, TouchPhase::Began, c - Vector2(startHalf, 0));
        Touch(b, TouchPhase::Began, c + Vector2(startHalf, 0));
        test::RunFrames(1);
        float half = startHalf;
        for (int i = 0; i < n; ++i) {
            half = std::max(2.0f, half + step);
            Touch(a, TouchPhase::Moved, c - Vector2(half, 0));
            Touch(b, TouchPhase::Moved, c + Vector2(half, 0));
            test::RunFrames(1);
        }
        for (int f = 0; f < fingers; ++f)
            Touch(f, TouchPhase::Ended, f == 0 && fingers == 3 ? c - Vector2(0, 150) : c);
        test::RunFrames(2);
        // After the mouth the view re-centres; touches wait for it.
        EXPECT_TRUE(test::RunUntil([&] { return !tc().bSettingFocus; }, 120));
    }
    // Screen pixel (origin bottom left) of a scene object.
    Vector2 ScreenOf(const char* name) {
        const Vector3 s = cam().WorldToScreenPoint(GameObject::Find(name)->transform()->position());
        return {s.x, s.y};
    }
    void DoubleTap(Vector2 p) {
        for (int i = 0; i < 2; ++i) {
            Touch(0, TouchPhase::Began, p);
            test::RunFrames(1);
            Touch(0, TouchPhase::Ended, p);
            test::RunFrames(1);
        }
        test::RunFrames(1); // the second tap is seen in the frame after it
    }

    int hook_ = 0;
};

TEST_F(TouchGestures, AMovementBelowTheThresholdIsATapAndALongerOneOrbits) {
    struct Case {
        Vector2 step;
        int steps;
        bool orbits;
    } cases[] = {
        {{1, 0}, 4, false},    // 4 px: a tap
        {{0, 1.2f}, 4, false}, // 4.8 px
        {{2, 0}, 10, true},    // 20 px sideways: yaw
        {{0, 2}, 10, true},    // 20 px up: pitch
    };
    for (const Case& c : cases) {
        tc().ResetView();
        test::RunFrames(20);
        Drag({600, 400}, c.step, c.steps);
        const bool moved = tc().fOrbitRotationX != 0 || tc().fOrbitRotationY != 0;
        EXPECT_EQ(moved, c.orbits) << c.step.x << "," << c.step.y << " x" << c.steps;
        EXPECT_EQ(tc().iTapCount, c.orbits ? 0 : 1) << "only a touch that stayed put is a tap";
        test::RunFrames(20); // the tap's time runs out: a single tap does nothing
        EXPECT_EQ(tc().iTapCount, 0);
        EXPECT_EQ(TouchCameraController::sLastTargetName, "DefaultTarget");
    }
    // Moving right turns the yaw up, moving up lowers the pitch (the model follows the finger).
    tc().ResetView();
    Drag({600, 400}, {3, 0}, 10);
    EXPECT_GT(tc().fOrbitRotationX, 0);
    EXPECT_FLOAT_EQ(TouchCameraController::fLastXRot, tc().fOrbitRotationX) << "remembered";
}

TEST_F(TouchGestures, AFlickKeepsTurningAndSlowsDownASlowReleaseStops) {
    Drag({300, 400}, {30, 0}, 6); // 30 px per frame: a flick
    std::vector<float> yaw{tc().fOrbitRotationX};
    for (int i = 0; i < 300; ++i) {
        test::RunFrames(1);
        yaw.push_back(tc().fOrbitRotationX);
    }
    const float first = yaw[1] - yaw[0], later = yaw[10] - yaw[9];
    EXPECT_GT(first, 0.5f) << "keeps turning after the finger is lifted";
    EXPECT_GT(later, 0);
    EXPECT_LT(later, first * 0.5f) << "and slows down";
    for (size_t i = 2; i < yaw.size(); ++i)
        ASSERT_LE(yaw[i] - yaw[i - 1], yaw[i - 1] - yaw[i - 2] + 1e-5f) << "slower in every frame";
    EXPECT_NEAR(yaw[300] - yaw[299], 0, 1e-3f) << "until it stands";

    tc().ResetView();
    Drag({300, 400}, {15, 0}, 6); // 15 px per frame: no flick
    const float stopped = tc().fOrbitRotationX;
    test::RunFrames(10);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, stopped);
}

TEST_F(TouchGestures, PinchZoomsWithinItsLimitsAndThePortraitFactor) {
    struct Case {
        engine::ScreenOrientation o;
        float step; // > 0 spreads (zooms in)
        float bound;
    } cases[] = {
        {engine::ScreenOrientation::LandscapeLeft, 8, 20},
        {engine::ScreenOrientation::LandscapeLeft, -8, 60},
        {engine::ScreenOrientation::Portrait, 8, 30},
        {engine::ScreenOrientation::Portrait, -8, 90},
    };
    for (const Case& c : cases) {
        engine::Screen::SetOrientation(c.o);
        test::RunFrames(1);
        tc().SetScale(40);
        const float before = Fov();
        Spread(2, c.step > 0 ? 40 : 380, c.step, 6);
        EXPECT_TRUE(c.step > 0 ? Fov() < before : Fov() > before) << "a short pinch moves the zoom";
        for (int i = 0; i < 4; ++i)
            Spread(2, c.step > 0 ? 40 : 380, c.step, 45);
        EXPECT_FLOAT_EQ(Fov(), c.bound) << "portrait " << TouchCameraController::IsPortrait(c.o);
        const float k = TouchCameraController::IsPortrait(c.o) ? 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(TouchCameraController::fLastZoom, c.bound / k) << "remembered in landscape terms";
        EXPECT_FLOAT_EQ(GameObject::Find("SecondCam")->GetComponent<engine::Camera>()->fieldOfView, c.bound);
    }
}

TEST_F(TouchGestures, ThreeFingersOpenTheMouthUpToItsLimitAndCloseIt) {
    Spread(3, 40, 10, 10);
    const float partly = tc().fCurrJawRotationX;
    EXPECT_GT(partly, 1);
    EXPECT_LT(partly, 30);
    EXPECT_NEAR(itf().fCurrentMouthAngle, partly / 30, 1e-4f);
    EXPECT_FALSE(tc().bThreeFingerGestureMode) << "lifting every finger ends the mode";

    Spread(3, 40, 10, 60);
    Spread(3, 40, 10, 60);
    EXPECT_FLOAT_EQ(tc().fCurrJawRotationX, 30);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 1);
    EXPECT_FLOAT_EQ(TouchCameraController::fLastJawRotation, 30);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 0) << "the mouth gesture does not turn the view";

    test::RunFrames(30);
    for (int i = 0; i < 3; ++i)
        Spread(3, 400, -10, 40);
    EXPECT_FLOAT_EQ(tc().fCurrJawRotationX, 0);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0);
}

TEST_F(TouchGestures, DoubleTapFocusesAToothAndEmptySpaceReturns) {
    DoubleTap(ScreenOf("11"));
    EXPECT_TRUE(tc().bSettingFocus) << "the focus moves smoothly";
    EXPECT_EQ(TouchCameraController::sLastTargetName, "11");
    const Vector3 tooth = GameObject::Find("11")->transform()->position();
    ASSERT_TRUE(test::RunUntil([&] { return !tc().bSettingFocus; }, 120));
    EXPECT_LT(glm::length(tc().target->position() - tooth), 1e-3f);
    EXPECT_LT(glm::length(TouchCameraController::vLastTargetPos - tooth), 1e-3f);

    struct Case {
        int mode;
        const char* focus;
    } cases[] = {{BM_InvisibleHead, "DefaultTarget"}, {BM_180Denture, "Rotation180"}};
    for (const Case& c : cases) {
        itf().SetMode(c.mode);
        test::RunFrames(30);
        DoubleTap({5, 5}); // a corner: nothing there
        ASSERT_TRUE(test::RunUntil([&] { return !tc().bSettingFocus; }, 120));
        EXPECT_EQ(TouchCameraController::sLastTargetName, c.focus);
        EXPECT_LT(glm::length(tc().target->position() - GameObject::Find(c.focus)->transform()->position()),
                  1e-3f);
    }

    // Two taps further apart than the double-tap time are two single taps.
    itf().SetMode(BM_InvisibleHead);
    test::RunFrames(30);
    const Vector2 p = ScreenOf("21");
    Touch(0, TouchPhase::Began, p);
    test::RunFrames(1);
    Touch(0, TouchPhase::Ended, p);
    test::RunFrames(20);
    Touch(0, TouchPhase::Began, p);
    test::RunFrames(1);
    Touch(0, TouchPhase::Ended, p);
    test::RunFrames(20);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "DefaultTarget");
}

TEST_F(TouchGestures, APressOnAScreenButtonNeitherTapsNorTurnsTheModelBehindIt) {
    // While a finger holds one of the screen's buttons, the GUI keeps that button as its hot control.
    engine::GUIUtility::hotControl = 42;
    DoubleTap(ScreenOf("11"));
    const Vector3 before = cam().transform()->position();
    Drag({624, 390}, {12, 0}, 10);
    engine::GUIUtility::hotControl = 0;
    test::RunFrames(20);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "DefaultTarget");
    EXPECT_FALSE(tc().bSettingFocus);
    EXPECT_LT(glm::length(cam().transform()->position() - before), 1e-4f)
        << "holding a button turned the view";
}

TEST_F(TouchGestures, TouchesThatEndBadlyLeaveTheCameraSane) {
    // A flick that the system cancels does not coast on.
    Drag({300, 400}, {30, 0}, 5, false);
    Touch(0, TouchPhase::Canceled, {450, 400});
    test::RunFrames(1);
    const float yaw = tc().fOrbitRotationX;
    test::RunFrames(10);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, yaw);
    EXPECT_EQ(tc().iTapCount, 0);

    // Four fingers: nothing turns, zooms or opens; the mouth mode of three fingers ends.
    const float fov = Fov();
    Touch(0, TouchPhase::Began, {100, 100});
    Touch(1, TouchPhase::Began, {200, 100});
    Touch(2, TouchPhase::Began, {300, 100});
    test::RunFrames(1);
    EXPECT_TRUE(tc().bThreeFingerGestureMode);
    Touch(3, TouchPhase::Began, {400, 100});
    test::RunFrames(1);
    for (int i = 1; i < 10; ++i) {
        for (int f = 0; f < 4; ++f)
            Touch(f, TouchPhase::Moved,
                  {100.0f + 100 * static_cast<float>(f) * (1 + 0.1f * static_cast<float>(i)), 100});
        test::RunFrames(1);
    }
    EXPECT_FALSE(tc().bThreeFingerGestureMode);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, yaw);
    EXPECT_FLOAT_EQ(Fov(), fov);
    EXPECT_FLOAT_EQ(tc().fCurrJawRotationX, 0);
    for (int f = 0; f < 4; ++f)
        Touch(f, TouchPhase::Ended, {100, 100});
    test::RunFrames(30);

    // A finger that leaves the window and ends outside it, and positions that are not numbers.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Drag({600, 400}, {-150, -100}, 6); // ends at (-300, -200)
    EXPECT_TRUE(std::isfinite(tc().fOrbitRotationX));
    EXPECT_GE(tc().fOrbitRotationY, -89);
    EXPECT_LE(tc().fOrbitRotationY, 89);
    test::RunFrames(30);
    const float yaw2 = tc().fOrbitRotationX, pitch2 = tc().fOrbitRotationY;
    for (Vector2 bad : {Vector2(nan, 300), Vector2(300, inf), Vector2(-inf, nan)}) {
        Touch(0, TouchPhase::Began, {300, 300});
        test::RunFrames(1);
        Touch(0, TouchPhase::Moved, bad);
        test::RunFrames(1);
        Touch(0, TouchPhase::Ended, bad);
        test::RunFrames(30);
        EXPECT_FLOAT_EQ(tc().fOrbitRotationX, yaw2);
        EXPECT_FLOAT_EQ(tc().fOrbitRotationY, pitch2);
        EXPECT_TRUE(std::isfinite(tc().target->position().x));
    }
}

TEST_F(TouchGestures, AFrozenCameraIgnoresTouches) {
    tc().isFreezed = true;
    Drag({300, 400}, {10, 5}, 10);
    Spread(2, 40, 8, 20);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 0);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationY, 0);
    EXPECT_FLOAT_EQ(Fov(), 60);
}

TEST_F(TouchGestures, TheFocusAndMouthSurviveAnotherStringOfTheSamePatient) {
    DoubleTap(ScreenOf("11"));
    ASSERT_TRUE(test::RunUntil([&] { return !tc().bSettingFocus; }, 120));
    Spread(3, 40, 10, 15);
    const float jaw = tc().fCurrJawRotationX;
    ASSERT_GT(jaw, 1);
    test::RunFrames(40);
    Drag({300, 400}, {3, 2}, 8);
    const float yaw = tc().fOrbitRotationX, pitch = tc().fOrbitRotationY;
    // Another of the stored strings, not a new hand-over: the remembered view comes back.
    itf().ShowBefund(1);
    for (int i = 0; i < 20 && itf().runningRoutines() > 0; ++i)
        test::RunFrames(1);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "11");
    EXPECT_LT(glm::length(tc().target->position() - GameObject::Find("11")->transform()->position()), 1e-3f);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, yaw);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationY, pitch);
    EXPECT_NEAR(itf().fCurrentMouthAngle, jaw / 30, 1e-4f);
}

} // namespace
} // namespace sarnevo
