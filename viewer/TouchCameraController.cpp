#include "viewer/TouchCameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "scene/Interface.h"

#include <cmath>

namespace sarnevo {

using engine::Vector3;

namespace {

// Critically damped approach of current to target (velocity carried between frames).
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change = current - target;
    const Vector3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}

// Euler angles read back in 0..360; a pitch of 350 means -10.
float Signed(float degrees) {
    return degrees > 180 ? degrees - 360 : degrees;
}

} // namespace

bool TouchCameraController::IsPortrait(std::optional<engine::ScreenOrientation> o) {
    return o &&
           (*o == engine::ScreenOrientation::Portrait || *o == engine::ScreenOrientation::PortraitUpsideDown);
}

engine::Camera* TouchCameraController::OwnCamera() const {
    return GetComponent<engine::Camera>();
}

void TouchCameraController::Awake() {
    fDefaultOrbitDist = orbitDistance;
    fDefaultMaxZoom = maxZoom;
    fDefaultMinZoom = minZoom;
    trThisTransform = transform();

    if (auto* go = engine::GameObject::Find("SecondCam"))
        camSecondCamera = go->GetComponent<engine::Camera>();
    if (auto* go = engine::GameObject::Find("Rotation180")) trTarget180 = go->transform();
    if (auto* go = engine::GameObject::Find("Ivories/LowerGum")) trLowerJaw = go->transform();

    engine::GameObject* def = engine::GameObject::Create("DefaultTarget");
    if (target) {
        def->transform()->SetPosition(target->position());
        def->transform()->SetRotation(target->rotation());
    } else {
        engine::Log::Warning("camera controller: no orbit target set, orbiting the scene origin");
    }
    trDefaultTarget = def->transform();
    trNewTarget = trDefaultTarget;

    if (bInitView) {
        bInitView = false;
        fLastXRot = 0;
        fLastYRot = 0;
        fLastZoom = maxZoom;
        vLastTargetPos = trDefaultTarget->position();
        sLastTargetName = "DefaultTarget";
        fLastJawRotation = 0;
        ResetView();
        engine::Log::Info("camera controller ready");
    }
}

void TouchCameraController::UpdateCameraPosition() {
    if (fOrbitRotationX < -360) fOrbitRotationX += 360;
    if (fOrbitRotationX > 360) fOrbitRotationX -= 360;
    fOrbitRotationY = engine::Mathf::Clamp(fOrbitRotationY, -89, 89);
    const engine::Quaternion rot = engine::Euler::ToQuaternion(Vector3(fOrbitRotationY, fOrbitRotationX, 0));
    const Vector3 centre =
        target ? target->position() : (trDefaultTarget ? trDefaultTarget->position() : Vector3(0));
    transform()->SetRotation(rot);
    transform()->SetPosition(centre + rot * Vector3(0, 0, -orbitDistance));
}

void TouchCameraController::SetZoom(float min, float max, float orbitDist) {
    minZoom = min;
    maxZoom = max;
    orbitDistance = orbitDist;
    UpdateCameraPosition();
}

void TouchCameraController::SetDefaultZoom() {
    SetZoom(fDefaultMinZoom, fDefaultMaxZoom, fDefaultOrbitDist);
}

void TouchCameraController::SetScale(float newScale) {
    const float fov = IsPortrait(engine::Screen::orientation()) ? newScale * PORTRAIT_ZOOM_TWEAKER : newScale;
    if (auto* cam = OwnCamera()) cam->fieldOfView = fov;
    if (camSecondCamera) camSecondCamera->fieldOfView = fov;
    fLastZoom = newScale;
}

void TouchCameraController::SetRotation(float newRot) {
    fOrbitRotationX = newRot;
    // The pitch is read back in 0..360; taken as a signed angle so that a camera looking down keeps
    // looking down instead of being clamped to the other pole.
    fOrbitRotationY = Signed(transform()->eulerAngles().x);
    UpdateCameraPosition();
    fLastXRot = newRot;
}

void TouchCameraController::SetPitch(float newPitch) {
    fOrbitRotationX = transform()->eulerAngles().y;
    fOrbitRotationY = newPitch;
    UpdateCameraPosition();
    fLastYRot = newPitch;
}

void TouchCameraController::SetTarget(engine::Transform* t, bool smooth) {
    if (!t) return;
    trNewTarget = t;
    sLastTargetName = t->gameObject()->name();
    vLastTargetPos = t->position();
    if (smooth) {
        bSettingFocus = true;
        vCurrTargetVel = Vector3(0);
        return;
    }
    bSettingFocus = false;
    if (target) target->SetPosition(t->position());
    UpdateCameraPosition();
}

void TouchCameraController::ResetView() {
    trNewTarget = trDefaultTarget;
    if (target && trDefaultTarget) {
        target->SetPosition(trDefaultTarget->position());
        target->SetRotation(trDefaultTarget->rotation());
    }
    fOrbitRotationX = 0;
    fOrbitRotationY = 0;
    UpdateCameraPosition();
    SetScale(maxZoom);
}

void TouchCameraController::RestoreView() {
    fOrbitRotationX = fLastXRot;
    fOrbitRotationY = fLastYRot;
    if (target) target->SetPosition(vLastTargetPos);
    UpdateCameraPosition();
    if (auto* go = engine::GameObject::Find(sLastTargetName)) trNewTarget = go->transform();
    SetScale(fLastZoom);
    fCurrJawRotationX = fLastJawRotation;
    if (myInterface) myInterface->SetParamsHead(fLastJawRotation / maxMouthOpenAngle);
}

void TouchCameraController::StepFocusAnimation() {
    if (!target || !trNewTarget) {
        bSettingFocus = false;
        return;
    }
    const Vector3 goal = trNewTarget->position();
    target->SetPosition(
        SmoothDamp(target->position(), goal, vCurrTargetVel, 0.2f, engine::Time::deltaTime()));
    UpdateCameraPosition();
    const Vector3 d = target->position() - goal;
    if (glm::dot(d, d) < 0.04f) {
        target->SetPosition(goal);
        if (trNewTarget == trDefaultTarget) target->SetRotation(trDefaultTarget->rotation());
        UpdateCameraPosition();
        bSettingFocus = false;
    }
}

void TouchCameraController::LateUpdate() {
    const engine::ScreenOrientation o = engine::Screen::orientation();
    if (!soLastOrientation || *soLastOrientation != o) {
        const float fov = OwnCamera() ? OwnCamera()->fieldOfView : fLastZoom;
        SetScale(IsPortrait(soLastOrientation) ? fov / PORTRAIT_ZOOM_TWEAKER : fov);
        soLastOrientation = o;
    }
    if (isFreezed) return;
    if (bSettingFocus) {
        StepFocusAnimation();
        return;
    }
    HandleTouches();
}

void TouchCameraController::HandleTouches() {}

} // namespace sarnevo
