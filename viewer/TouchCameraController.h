// The touch camera of the 3D screen: orbits a target point at a fixed distance, zooms by field of view,
// focuses objects and remembers the last view for the whole run, so that a rebuild of the denture for
// another findings string of the same patient keeps the user's view.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "scene/CameraLink.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace sarnevo {

class Interface;

class TouchCameraController : public engine::Component {
public:
    // --- settings ---
    engine::Transform* target = nullptr;
    float orbitDistance = 120;
    float orbitSpeed = 15;
    float minZoom = 20;
    float maxZoom = 60;
    float zoomSpeed = 2;
    float maxMouthOpenAngle = 30;
    float mouthOpenSpeed = 10;
    float touchReactThreshold = 5;
    bool isFreezed = false;

    static constexpr float ROTATION_TWEAKER = 0.0005f;
    static constexpr float DOUBLE_TAP_DELTA = 0.2f;
    static constexpr float PORTRAIT_ZOOM_TWEAKER = 1.5f;

    // --- state ---
    float fOrbitRotationX = 0; // yaw
    float fOrbitRotationY = 0; // pitch
    bool bCanRotate = false;
    bool bIsMoving = false;
    engine::Vector2 vTouchStartPos{0, 0};
    engine::Vector2 vLastDeltaVelocity{0, 0};
    engine::Vector2 vLastTouchPos{0, 0};
    float fCurrZoom = 0;
    float fLastDist = 0;
    bool bThreeFingerGestureMode = false;
    float fCurrJawRotationX = 0;
    bool bSettingFocus = false;
    engine::Transform* trNewTarget = nullptr;
    engine::Transform* trDefaultTarget = nullptr;
    engine::Vector3 vCurrTargetVel{0, 0, 0};
    engine::Transform* trThisTransform = nullptr;
    engine::Transform* trLowerJaw = nullptr;
    int iTapCount = 0;
    float fTouchStartTime = 0;
    Interface* myInterface = nullptr;
    float fDefaultOrbitDist = 0;
    float fDefaultMinZoom = 0;
    float fDefaultMaxZoom = 0;
    engine::Transform* trTarget180 = nullptr;
    engine::Camera* camSecondCamera = nullptr;
    std::optional<engine::ScreenOrientation> soLastOrientation;

    // --- remembered view, shared for the whole run ---
    inline static bool bInitView = true;
    inline static float fLastXRot = 0;
    inline static float fLastYRot = 0;
    inline static float fLastZoom = 0;
    inline static engine::Vector3 vLastTargetPos{0, 0, 0};
    inline static std::string sLastTargetName = "DefaultTarget";
    inline static float fLastJawRotation = 0;

    void Awake() override;
    void LateUpdate() override;

    void SetZoom(float min, float max, float orbitDist);
    void SetDefaultZoom();
    void SetScale(float newScale);
    void SetRotation(float newRot);
    void SetPitch(float newPitch);
    void SetTarget(engine::Transform* t, bool smooth);
    void SetTarget(engine::Transform* t) { SetTarget(t, false); }
    void ResetView();
    void RestoreView();
    // This camera's operations as the scene model asks for them.
    CameraLink Link();

    // Places the camera on its orbit from yaw, pitch, orbit centre and distance.
    void UpdateCameraPosition();
    static bool IsPortrait(std::optional<engine::ScreenOrientation> o);

private:
    engine::Camera* OwnCamera() const;
    void StepFocusAnimation();
    // Taps, then the one-, two- and three-finger gestures of this frame's touches.
    void HandleTouches();
    void OneFinger(const engine::Touch& t);
    void Pinch(const engine::Touch& t0, const engine::Touch& t1);
    void Mouth(const engine::Touch& t1, const engine::Touch& t2);
    // Lets a flick turn on after the finger is lifted, slowing down.
    void Coast();
    void Orbit(engine::Vector2 delta);
    // Double tap: the tooth under the finger, or the standard focus on empty space.
    void FocusTapped();
    // The common part of pinch and mouth gestures: false while nothing is to change; else the amount of
    // the fingers' relative movement and whether they moved apart.
    bool SpreadStep(const engine::Touch& a, const engine::Touch& b, float& amount, bool& spreading);
    static engine::Vector2 CorrectedDelta(const engine::Touch& t);

    float fSpreadStartDist_ = 0;
    std::vector<engine::Touch> touches_; // this frame's usable touches (kept to avoid allocating)
};

} // namespace sarnevo
