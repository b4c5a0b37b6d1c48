// Colliders and ray casts. Colliders are boxes, spheres or the bounds of the object's mesh, in the
// object's local space.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

#include <optional>

namespace engine {

class Collider : public Component {
public:
    // Distance along the ray to the hit, if the ray hits.
    virtual std::optional<float> Raycast(const Ray& worldRay) const = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    std::optional<float> Raycast(const Ray& r) const override;
};

class SphereCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    std::optional<float> Raycast(const Ray& r) const override;
};

// Hits the bounds of the MeshFilter's mesh.
class MeshCollider : public Collider {
public:
    std::optional<float> Raycast(const Ray& r) const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vector3 point{0, 0, 0};
    Transform* transform() const;
};

namespace Physics {
// The nearest collider of an active object on the layers of layerMask hit within maxDistance.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, int layerMask = ~0);
} // namespace Physics

} // namespace engine
