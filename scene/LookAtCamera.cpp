#include "scene/LookAtCamera.h"

#include "engine/core/GameObject.h"

namespace sarnevo {

void LookAtCamera::Start() {
    if (auto* cam = engine::GameObject::Find("MainCamera")) trCamera_ = cam->transform();
}

// The plate's front (its -Z face, which carries the text the right way round) points at the camera:
// its +Z looks away from the camera, the way the camera itself looks.
void LookAtCamera::Face() {
    if (!trCamera_) Start();
    if (!trCamera_) return;
    const engine::Vector3 away = transform()->position() - trCamera_->position();
    if (glm::dot(away, away) < 1e-12f) return;
    transform()->LookAt(transform()->position() + away, trCamera_->up());
}

// After the touch camera has moved in Update, so the plate follows within the same frame.
void LookAtCamera::LateUpdate() {
    Face();
}

} // namespace sarnevo
