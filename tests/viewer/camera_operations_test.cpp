// The touch camera's operations that the scene model calls: orbit recompute, zoom range, scale,
// rotation and pitch, focus, and the remembered view.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::GameObject;
using engine::Vector3;

class CameraOperations : public test::HeadSceneTest {
protected:
    TouchCameraController& tc() { return *itf().tcCameraController; }
    engine::Transform* cam() { return GameObject::Find("MainCamera")->transform(); }
    // Looks the camera up on each call, so it gives the current angle even after the scene has run
    // frames.
    float Fov() { return GameObject::Find("MainCamera")->GetComponent<engine::Camera>()->fieldOfView; }
    // The orientation is global and some tests turn the screen to portrait, which would widen the
    // view in the tests that follow.
    void TearDown() override { engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft); }
};

// Yaw wraps into one turn and pitch stops at 89 degrees either way: 400 becomes 40, -370 becomes
// -10, 95 becomes 89 and -120 becomes -89.
TEST_F(CameraOperations, TheCameraOrbitsTheCentreAtItsDistanceLookingAtIt) {
    struct Case {
        float yaw, pitch, dist;
        float yawAfter, pitchAfter;
    } cases[] = {
        {30, 10, 200, 30, 10}, {-45, -30, 120, -45, -30}, {400, 95, 150, 40, 89}, {-370, -120, 90, -10, -89}};
    for (const Case& c : cases) {
        // Writing the angles does not move the camera by itself; the SetZoom call after them
        // normalises both and places it.
        tc().fOrbitRotationX = c.yaw;
        tc().fOrbitRotationY = c.pitch;
        tc().SetZoom(20, 80, c.dist);
        EXPECT_FLOAT_EQ(tc().fOrbitRotationX, c.yawAfter);
        EXPECT_FLOAT_EQ(tc().fOrbitRotationY, c.pitchAfter);
        const Vector3 centre = tc().target->position();
        EXPECT_NEAR(glm::length(cam()->position() - centre), c.dist, 1e-3f);
        // A dot product above 0.9999 means the view direction is within about 0.8 degrees of the
        // centre.
        EXPECT_GT(glm::dot(cam()->forward(), glm::normalize(centre - cam()->position())), 0.9999f)
            << "looks at the centre";
    }
    // The default call must replace the range 20 to 80 and the distance left by the last case.
    tc().SetDefaultZoom();
    EXPECT_FLOAT_EQ(tc().minZoom, 20);
    EXPECT_FLOAT_EQ(tc().maxZoom, 60);
    EXPECT_FLOAT_EQ(tc().orbitDistance, 120);
}

TEST_F(CameraOperations, RotationPitchAndScale) {
    tc().SetPitch(-25);
    // Rotation is set after pitch on purpose: it recomputes the orbit and must not lose the
    // negative pitch.
    tc().SetRotation(40);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 40);
    EXPECT_NEAR(tc().fOrbitRotationY, -25, 1e-3f) << "a camera looking down keeps looking down";
    tc().SetPitch(15);
    EXPECT_NEAR(tc().fOrbitRotationX, 40, 1e-3f);
    // The static fields hold the remembered view, which the setters update along with the live
    // angles.
    EXPECT_FLOAT_EQ(TouchCameraController::fLastXRot, 40);
    EXPECT_FLOAT_EQ(TouchCameraController::fLastYRot, 15);

    tc().SetScale(50);
    EXPECT_FLOAT_EQ(Fov(), 50);
    // The same scale gives one and a half times the angle in portrait: 50 becomes 75. The
    // remembered zoom stays at 50, and the second camera follows the first.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    tc().SetScale(50);
    EXPECT_FLOAT_EQ(Fov(), 75) << "portrait widens the view";
    EXPECT_FLOAT_EQ(TouchCameraController::fLastZoom, 50);
    EXPECT_FLOAT_EQ(GameObject::Find("SecondCam")->GetComponent<engine::Camera>()->fieldOfView, 75);
}

// Nothing calls SetScale after the turn, so the change has to come from the frames themselves. 40
// becomes 60 in portrait and returns to 40, while the remembered zoom is 40 at the end.
TEST_F(CameraOperations, TurningTheDeviceKeepsTheZoomInLandscapeTerms) {
    tc().SetScale(40);
    test::RunFrames(1);
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    test::RunFrames(1);
    EXPECT_FLOAT_EQ(Fov(), 60);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    test::RunFrames(1);
    EXPECT_FLOAT_EQ(Fov(), 40);
    EXPECT_FLOAT_EQ(TouchCameraController::fLastZoom, 40);
}

TEST_F(CameraOperations, FocusAndTheRememberedView) {
    auto* tooth = GameObject::Find("26")->transform(); // upper: the mouth does not move it
    // With true the focus is animated, so the target reaches the tooth only after some frames; 120
    // of them are two seconds.
    tc().SetTarget(tooth, true);
    EXPECT_TRUE(tc().bSettingFocus);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "26");
    EXPECT_TRUE(test::RunUntil([&] { return !tc().bSettingFocus; }, 120)) << "the focus animation settles";
    EXPECT_LT(glm::length(tc().target->position() - tooth->position()), 1e-4f);

    // These setters fill the remembered view that RestoreView is to bring back further down.
    tc().SetRotation(25);
    tc().SetPitch(12);
    tc().SetScale(33);
    // The jaw angle is written straight into the remembered view, so the mouth moves only when
    // that is restored.
    TouchCameraController::fLastJawRotation = 15;
    // The view is moved without being remembered; RestoreView brings the remembered one back.
    tc().fOrbitRotationX = 0;
    tc().fOrbitRotationY = 0;
    tc().target->SetPosition(Vector3(0));
    // Applies the angles and target written above, so the camera really is elsewhere before the
    // restore.
    tc().UpdateCameraPosition();
    GameObject::Find("MainCamera")->GetComponent<engine::Camera>()->fieldOfView = 70;
    tc().RestoreView();
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 25);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationY, 12);
    EXPECT_FLOAT_EQ(Fov(), 33);
    EXPECT_EQ(tc().trNewTarget, tooth);
    EXPECT_LT(glm::length(tc().target->position() - tooth->position()), 1e-4f);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0.5f) << "15 of 30 degrees";
    // The remembered jaw angle is static and outlives this test, so it goes back to zero and the
    // mouth is closed again.
    TouchCameraController::fLastJawRotation = 0;
    itf().SetParamsHead(0);

    // ResetView: the default focus, straight ahead, widest zoom.
    tc().ResetView();
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 0);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationY, 0);
    // The widest zoom is the upper end of the current range, not a fixed number.
    EXPECT_FLOAT_EQ(Fov(), tc().maxZoom);
    EXPECT_EQ(tc().trNewTarget, tc().trDefaultTarget);
    EXPECT_LT(glm::length(tc().target->position() - tc().trDefaultTarget->position()), 1e-4f);
}

TEST_F(CameraOperations, ANewFindingsStringKeepsTheViewOfTheSamePatient) {
    // The first string sets the view, the second names tooth 26 and no view of its own. After
    // switching, the angles and zoom of the first must still hold, with the focus now on 26.
    Interface::SetBefund("10|10|30|40|0||", "5|26||", "");
    itf().ShowBefund(0);
    // The commands take effect over several frames, so a few run before the next string is shown.
    test::RunFrames(4);
    itf().ShowBefund(1); // not new: the remembered view comes back before the commands
    test::RunFrames(4);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationX, 30);
    EXPECT_FLOAT_EQ(tc().fOrbitRotationY, 10);
    EXPECT_FLOAT_EQ(Fov(), 40);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "26");
}

} // namespace
} // namespace sarnevo
