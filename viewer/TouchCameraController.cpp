/*
 * Turns touches and scene requests into a view of the model: the camera stands on a sphere round
 * an orbit centre, and zooming changes its field of view, not its distance. LateUpdate drives each
 * frame: it first adapts to a changed screen orientation, then stops if frozen, advances a running
 * focus glide, or hands the touches to the gesture methods. Yaw and pitch are plain fields that
 * take effect when UpdateCameraPosition places the camera from them. The last view is kept in
 * static members, so a later controller can bring it back through RestoreView. Awake has to run
 * first, as it finds the scene objects and creates the default target.
 */
#include "viewer/TouchCameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Physics.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"

#include <cmath>

namespace sarnevo {

using engine::Vector3;

namespace {

// Critically damped approach of current to target (velocity carried between frames).
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when a caller asks for a smoothing time of 0.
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
    // The defaults are taken before SetZoom can overwrite the settings; SetDefaultZoom goes back
    // to them.
    fDefaultOrbitDist = orbitDistance;
    fDefaultMaxZoom = maxZoom;
    fDefaultMinZoom = minZoom;
    trThisTransform = transform();

    if (auto* go = engine::GameObject::Find("SecondCam"))
        camSecondCamera = go->GetComponent<engine::Camera>();
    if (auto* go = engine::GameObject::Find("Rotation180")) trTarget180 = go->transform();
    if (auto* go = engine::GameObject::Find("Ivories/LowerGum")) trLowerJaw = go->transform();

    // The start pose is copied into an object of its own because target itself is moved by
    // focusing; ResetView needs a place that stays put.
    engine::GameObject* def = engine::GameObject::Create("DefaultTarget");
    if (target) {
        def->transform()->SetPosition(target->position());
        def->transform()->SetRotation(target->rotation());
    } else {
        engine::Log::Warning("camera controller: no orbit target set, orbiting the scene origin");
    }
    trDefaultTarget = def->transform();
    trNewTarget = trDefaultTarget;

    // Only the first controller of a run seeds the remembered view and resets. A later one finds
    // bInitView false and leaves the static values as they are for RestoreView. This has to follow
    // the creation of trDefaultTarget, whose position is read here.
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
    // One turn is taken off or added per call, which keeps the yaw bounded for steps below a full
    // turn: 365 becomes 5.
    if (fOrbitRotationX < -360) fOrbitRotationX += 360;
    if (fOrbitRotationX > 360) fOrbitRotationX -= 360;
    // Stopping one degree short of the poles avoids looking straight along the up axis, where yaw
    // and roll can no longer be told apart.
    fOrbitRotationY = engine::Mathf::Clamp(fOrbitRotationY, -89, 89);
    const engine::Quaternion rot = engine::Euler::ToQuaternion(Vector3(fOrbitRotationY, fOrbitRotationX, 0));
    const Vector3 centre =
        target ? target->position() : (trDefaultTarget ? trDefaultTarget->position() : Vector3(0));
    transform()->SetRotation(rot);
    // The offset lies on the camera's own backward axis, so the centre stays in the middle of the
    // picture at any angle. With yaw and pitch 0 and a distance of 120 the camera stands at the
    // centre plus (0, 0, -120).
    transform()->SetPosition(centre + rot * Vector3(0, 0, -orbitDistance));
}

// The new limits do not touch the current field of view; they count from the next pinch or
// ResetView. Only the distance shows at once.
void TouchCameraController::SetZoom(float min, float max, float orbitDist) {
    minZoom = min;
    maxZoom = max;
    orbitDistance = orbitDist;
    UpdateCameraPosition();
}

void TouchCameraController::SetDefaultZoom() {
    SetZoom(fDefaultMinZoom, fDefaultMaxZoom, fDefaultOrbitDist);
}

// newScale is independent of the screen's orientation, and that is the value remembered: 40 gives
// a field of view of 60 in portrait, while fLastZoom keeps 40. It is not clamped to minZoom and
// maxZoom here.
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

// The yaw is read back from the transform and needs no Signed, since it is wrapped and not
// clamped: 350 and -10 give the same view.
void TouchCameraController::SetPitch(float newPitch) {
    fOrbitRotationX = transform()->eulerAngles().y;
    fOrbitRotationY = newPitch;
    UpdateCameraPosition();
    fLastYRot = newPitch;
}

// A null target is ignored. The name is remembered beside the position because it is static and
// outlives this controller, which the pointer in trNewTarget does not; RestoreView looks the
// object up by it.
void TouchCameraController::SetTarget(engine::Transform* t, bool smooth) {
    if (!t) return;
    trNewTarget = t;
    sLastTargetName = t->gameObject()->name();
    vLastTargetPos = t->position();
    // The smooth way only sets the goal, and LateUpdate glides there over the next frames. The
    // velocity is cleared so that a new glide starts from rest.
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
    // The rotation is put back as well as the position, because Orbit compares the camera's up
    // with the target's up.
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
    // The centre comes from the remembered position, so the view returns even if the object of
    // that name is gone; in that case trNewTarget simply keeps its value.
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
    // The distance is squared, so 0.04 means within 0.2 units. The damping only creeps towards its
    // goal; the snap ends the glide and lets touches through again.
    if (glm::dot(d, d) < 0.04f) {
        target->SetPosition(goal);
        // Other targets give only their position; the default target also gives back the rotation
        // it was created with.
        if (trNewTarget == trDefaultTarget) target->SetRotation(trDefaultTarget->rotation());
        UpdateCameraPosition();
        bSettingFocus = false;
    }
}

void TouchCameraController::LateUpdate() {
    const engine::ScreenOrientation o = engine::Screen::orientation();
    if (!soLastOrientation || *soLastOrientation != o) {
        // The old orientation's factor is taken out before SetScale applies the new one: a field
        // of view of 60 in portrait is a scale of 40, which gives 40 in landscape and 60 again on
        // turning back. This comes before the freeze check, so a frozen view adapts too.
        const float fov = OwnCamera() ? OwnCamera()->fieldOfView : fLastZoom;
        SetScale(IsPortrait(soLastOrientation) ? fov / PORTRAIT_ZOOM_TWEAKER : fov);
        soLastOrientation = o;
    }
    if (isFreezed) return;
    // Touches are not looked at during a glide, so a finger on the screen cannot pull against it.
    if (bSettingFocus) {
        StepFocusAnimation();
        return;
    }
    HandleTouches();
}

namespace {
bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
float SquaredDistance(engine::Vector2 a, engine::Vector2 b) {
    const engine::Vector2 d = a - b;
    return glm::dot(d, d);
}
} // namespace

engine::Vector2 TouchCameraController::CorrectedDelta(const engine::Touch& t) {
    // Touches are sampled at their own rate; scaled to this frame so that speed does not depend on it.
    float q = engine::Time::deltaTime() / t.deltaTime;
    // A touch with a deltaTime of 0 makes q infinite or not a number; its movement is then used
    // unscaled. Otherwise a touch sampled over 0.008 s in a frame of 0.016 s counts double.
    if (!std::isfinite(q)) q = 1;
    const engine::Vector2 d = t.deltaPosition * q;
    return Finite(d) ? d : engine::Vector2(0);
}

void TouchCameraController::Orbit(engine::Vector2 d) {
    const engine::Camera* cam = OwnCamera();
    const float fov = cam ? cam->fieldOfView : maxZoom;
    // Past a pole the centre's up and the camera's up point apart: left and right swap.
    const engine::Vector3 centreUp = target ? target->up() : engine::Vector3(0, 1, 0);
    const float s = glm::dot(transform()->up(), centreUp) < 0 ? -1.0f : 1.0f;
    // Scaling by the field of view makes a zoomed-in model turn more slowly: with orbitSpeed 15, a
    // movement of 10 gives 4.5 degrees at 60 but 1.5 degrees at 20.
    fOrbitRotationX += fov * d.x * s * orbitSpeed * ROTATION_TWEAKER;
    fOrbitRotationY -= fov * d.y * orbitSpeed * ROTATION_TWEAKER;
    UpdateCameraPosition();
    // Stored after UpdateCameraPosition, so the remembered angles are the wrapped and clamped
    // ones.
    fLastXRot = fOrbitRotationX;
    fLastYRot = fOrbitRotationY;
}

void TouchCameraController::FocusTapped() {
    engine::Transform* focus = nullptr;
    engine::Camera* cam = OwnCamera();
    engine::RaycastHit hit;
    if (cam && Finite(vLastTouchPos) && engine::Physics::Raycast(cam->ScreenPointToRay(vLastTouchPos), hit))
        focus = hit.transform();
    // A tap that hits nothing returns to the standard focus, which in the BM_180Denture mode is
    // the Rotation180 object if the scene has one.
    if (!focus) {
        const bool folded = myInterface && myInterface->iMode == BM_180Denture;
        focus = folded && trTarget180 ? trTarget180 : trDefaultTarget;
    }
    if (focus) SetTarget(focus, true);
}

void TouchCameraController::HandleTouches() {
    const float now = engine::Time::time();
    // Taps are decided once the time for a second one has passed, or at once on the second.
    if (iTapCount > 0 && (now - fTouchStartTime > DOUBLE_TAP_DELTA || iTapCount > 1)) {
        if (iTapCount > 1) FocusTapped();
        iTapCount = 0;
        return;
    }
    // Touches with a position that is not a number are left out, as if they had not moved.
    touches_.clear();
    for (const engine::Touch& t : engine::Input::touches())
        if (Finite(t.position)) touches_.push_back(t);
    const size_t n = touches_.size();

    // Coast's branch below clears the mode in the same frame, so this starts one glide per mouth
    // gesture.
    if (n == 0 && bThreeFingerGestureMode && trNewTarget) {
        // The view re-centres after a mouth gesture.
        bSettingFocus = true;
        vCurrTargetVel = engine::Vector3(0);
    }
    // Without this, a flick from before a pinch would carry on once the fingers are lifted.
    if (n > 1) vLastDeltaVelocity = engine::Vector2(0);

    // After three fingers the mode stays on until none or more than three are down, so lifting
    // them one by one does not slip into a pinch or an orbit.
    if (n == 1 && !bThreeFingerGestureMode) {
        OneFinger(touches_[0]);
    } else if (n == 2 && !bThreeFingerGestureMode) {
        Pinch(touches_[0], touches_[1]);
    } else if (n == 3) {
        bThreeFingerGestureMode = true;
        Mouth(touches_[1], touches_[2]);
    } else if (n == 0 || n > 3) {
        Coast();
        bThreeFingerGestureMode = false;
    }
}

void TouchCameraController::OneFinger(const engine::Touch& t) {
    switch (t.phase) {
    case engine::TouchPhase::Began:
        bCanRotate = true;
        bIsMoving = false;
        fTouchStartTime = engine::Time::time();
        vTouchStartPos = t.position;
        vLastDeltaVelocity = engine::Vector2(0);
        break;
    case engine::TouchPhase::Moved: {
        // A finger holding one of the screen's buttons (a recession button, say) does not turn the view.
        if (engine::GUIUtility::hotControl != 0) break;
        if (!bIsMoving &&
            SquaredDistance(t.position, vTouchStartPos) > touchReactThreshold * touchReactThreshold)
            bIsMoving = true;
        if (!bIsMoving || !bCanRotate) break;
        const engine::Vector2 d = CorrectedDelta(t);
        Orbit(d);
        // Only a movement of more than 20 in this frame (400 is its square) is kept for Coast; a
        // slower drag stops with the finger.
        vLastDeltaVelocity = glm::dot(d, d) > 400 ? d : engine::Vector2(0);
        break;
    }
    case engine::TouchPhase::Ended:
        // Only a touch that never became a movement is a tap: two quick swipes do not refocus. A press
        // of one of the screen's buttons is not a tap on the model behind it either.
        if (!bIsMoving && engine::GUIUtility::hotControl == 0) ++iTapCount;
        bCanRotate = false;
        break;
    case engine::TouchPhase::Canceled:
        // The system took the touch back: no tap, no orbit left running.
        bCanRotate = false;
        vLastDeltaVelocity = engine::Vector2(0);
        break;
    default:
        break;
    }
    vLastTouchPos = t.position;
}

bool TouchCameraController::SpreadStep(const engine::Touch& a, const engine::Touch& b, float& amount,
                                       bool& spreading) {
    const float D = SquaredDistance(a.position, b.position);
    // Only b is checked for its start, so callers must pass the finger that landed last as b. The
    // distances kept here are squared; roots are taken only for the threshold.
    if (b.phase == engine::TouchPhase::Began) {
        fLastDist = D;
        fSpreadStartDist_ = D;
        bIsMoving = false;
        return false;
    }
    if (a.phase != engine::TouchPhase::Moved && b.phase != engine::TouchPhase::Moved) return false;
    if (!bIsMoving) {
        // The spread counts once the distance of the fingers has changed by the threshold.
        if (std::fabs(std::sqrt(D) - std::sqrt(fSpreadStartDist_)) <= touchReactThreshold) {
            fLastDist = D;
            return false;
        }
        bIsMoving = true;
    }
    // Only relative movement counts: (4, 0) and (-4, 0) give 8, while two fingers moving alike
    // give 0. Fingers circling at an unchanged distance are reported as no change.
    amount = glm::length(CorrectedDelta(a) - CorrectedDelta(b));
    spreading = D > fLastDist;
    const bool changed = D != fLastDist;
    fLastDist = D;
    return changed;
}

void TouchCameraController::Pinch(const engine::Touch& t0, const engine::Touch& t1) {
    if (t1.phase == engine::TouchPhase::Began) {
        const engine::Camera* cam = OwnCamera();
        // SetScale changes the field of view without updating fCurrZoom, so each pinch starts from
        // what the camera really shows.
        fCurrZoom = cam ? cam->fieldOfView : maxZoom;
    }
    float amount = 0;
    bool spreading = false;
    if (!SpreadStep(t0, t1, amount, spreading)) return;
    const float m = amount * zoomSpeed * 0.01f;
    fCurrZoom += spreading ? -m : m; // spreading zooms in
    const bool portrait = IsPortrait(engine::Screen::orientation());
    const float k = portrait ? PORTRAIT_ZOOM_TWEAKER : 1.0f;
    // The limits are meant for landscape: 20 to 60 becomes 30 to 90 in portrait. Below, the factor
    // is divided out again so that fLastZoom fits SetScale.
    fCurrZoom = engine::Mathf::Clamp(fCurrZoom, minZoom * k, maxZoom * k);
    if (auto* cam = OwnCamera()) cam->fieldOfView = fCurrZoom;
    if (camSecondCamera) camSecondCamera->fieldOfView = fCurrZoom;
    fLastZoom = fCurrZoom / k;
}

void TouchCameraController::Mouth(const engine::Touch& t1, const engine::Touch& t2) {
    if (t2.phase == engine::TouchPhase::Began) {
        // The gesture starts from the jaw's actual angle, which may have been set elsewhere. A
        // reading of 350 means -10 and is clamped to 0, closed.
        float x = trLowerJaw ? Signed(trLowerJaw->localEulerAngles().x) : fLastJawRotation;
        if (!std::isfinite(x)) x = 0;
        fCurrJawRotationX = engine::Mathf::Clamp(x, 0, maxMouthOpenAngle);
    }
    float amount = 0;
    bool spreading = false;
    if (!SpreadStep(t1, t2, amount, spreading)) return;
    const float m = amount * mouthOpenSpeed * 0.01f;
    fCurrJawRotationX += spreading ? m : -m;
    fCurrJawRotationX = engine::Mathf::Clamp(fCurrJawRotationX, 0, maxMouthOpenAngle);
    // The interface takes the opening as a fraction: 15 of 30 degrees is 0.5. The check keeps a
    // maximum of 0 out of the division.
    if (myInterface && maxMouthOpenAngle > 0)
        myInterface->SetParamsHead(fCurrJawRotationX / maxMouthOpenAngle);
    fLastJawRotation = fCurrJawRotationX;
}

void TouchCameraController::Coast() {
    const engine::Vector2 v = vLastDeltaVelocity;
    if (!Finite(v) || glm::dot(v, v) < 1e-10f) {
        vLastDeltaVelocity = engine::Vector2(0);
        return;
    }
    Orbit(v);
    // The speed loses a share of 5.5 times the frame time: at 0.02 s that is 11 percent, so 30
    // becomes 26.7. The cap of 1 lets a very long frame stop the turn instead of reversing it.
    vLastDeltaVelocity = v + (engine::Vector2(0) - v) * std::min(1.0f, engine::Time::deltaTime() * 5.5f);
}

// Most of these functions hold this controller's pointer and must not be called once it is gone;
// the jaw angle and the target name are static and do not need it. SetTarget here is the immediate
// form, without a glide.
CameraLink TouchCameraController::Link() {
    CameraLink l;
    l.SetZoom = [this](float min, float max, float orbitDist) { SetZoom(min, max, orbitDist); };
    l.SetDefaultZoom = [this] { SetDefaultZoom(); };
    l.RestoreView = [this] { RestoreView(); };
    l.SetRotation = [this](float r) { SetRotation(r); };
    l.SetPitch = [this](float p) { SetPitch(p); };
    l.SetScale = [this](float s) { SetScale(s); };
    l.SetTarget = [this](engine::Transform* t) { SetTarget(t); };
    l.RememberJawRotation = [](float angle) { fLastJawRotation = angle; };
    l.Yaw = [this] { return fOrbitRotationX; };
    l.Pitch = [this] { return fOrbitRotationY; };
    l.LastTargetName = [] { return sLastTargetName; };
    return l;
}

} // namespace sarnevo
