/*
 * Finds the cameras to draw with and converts between screen pixels and world space. Both
 * conversions go through worldToCameraMatrix and projectionMatrix, whose aspect follows Screen's
 * current size and the viewport rect. Nothing is cached, so a resize counts from the next call.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {

Camera* Camera::main() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (Scene* s = Scene::active())
        for (Component* c : s->allComponents())
            if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled()) out.push_back(cam);
    // Stable, so cameras of equal depth keep their order in the scene.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::aspect() const {
    const float w = rect.width * static_cast<float>(Screen::width());
    const float h = rect.height * static_cast<float>(Screen::height());
    // 1 avoids a division by zero when the viewport has no height.
    return h > 0 ? w / h : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Rigid inverse of the camera's pose (scale of camera objects is ignored).
    const Matrix4x4 pose =
        glm::translate(Matrix4x4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(pose);
}

Ray Camera::ScreenPointToRay(Vector2 px) const {
    const float vx = rect.x * Screen::width(), vy = rect.y * Screen::height();
    const float vw = rect.width * Screen::width(), vh = rect.height * Screen::height();
    const float ndcX = vw > 0 ? (px.x - vx) / vw * 2 - 1 : 0;
    const float ndcY = vh > 0 ? (px.y - vy) / vh * 2 - 1 : 0;
    const Matrix4x4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // The pixel is unprojected at the near (z = -1) and far (z = 1) planes, so the ray starts on
    // the near plane, not at the camera.
    Vector4 a = inv * Vector4(ndcX, ndcY, -1, 1), b = inv * Vector4(ndcX, ndcY, 1, 1);
    a /= a.w;
    b /= b.w;
    return {Vector3(a), glm::normalize(Vector3(b - a))};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    const Vector4 v = worldToCameraMatrix() * Vector4(w, 1);
    Vector4 c = projectionMatrix() * v;
    // The point lies in the camera's own plane, where the perspective division has no answer.
    if (std::fabs(c.w) < 1e-12f) return {0, 0, v.z};
    c /= c.w;
    const float vx = rect.x * Screen::width(), vy = rect.y * Screen::height();
    // Points behind the camera still get x and y; only the negative z tells them apart.
    return {vx + (c.x + 1) * 0.5f * rect.width * Screen::width(),
            vy + (c.y + 1) * 0.5f * rect.height * Screen::height(), v.z};
}

} // namespace engine
