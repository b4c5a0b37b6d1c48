/*
 * Finds the nearest collider along a ray. Physics::Raycast walks the active scene's components and
 * asks each eligible collider for its distance; boxes and mesh bounds share LocalBoxCast, while
 * spheres are solved directly in world space.
 */
#include "engine/render/Physics.h"

#include "engine/assets/Mesh.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
// Casts in the collider's local space; the distance is converted back to world units.
std::optional<float> LocalBoxCast(const Component& c, const Bounds& local, const Ray& r) {
    // w = 1 lets the translation move the origin, and w = 0 keeps it out of the direction.
    const Matrix4x4 inv = c.transform()->worldToLocalMatrix();
    const Vector3 o = Vector3(inv * Vector4(r.origin, 1));
    const Vector3 d = Vector3(inv * Vector4(r.direction, 0));
    auto t = local.IntersectRay(o, d);
    if (!t) return std::nullopt;
    const Vector3 hitWorld = c.transform()->TransformPoint(o + d * *t);
    // Measured between world points, so the object's scale does not distort the result.
    return glm::length(hitWorld - r.origin);
}
} // namespace

std::optional<float> BoxCollider::Raycast(const Ray& r) const {
    return LocalBoxCast(*this, {center, size * 0.5f}, r);
}

std::optional<float> SphereCollider::Raycast(const Ray& r) const {
    const Vector3 c = transform()->TransformPoint(center);
    const Vector3 s = transform()->lossyScale();
    // The largest axis scale counts, so a stretched object still has a round collider: radius 0.5
    // at scale (1, 3, 2) gives 1.5.
    const float rad = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const Vector3 oc = r.origin - c;
    // Solves t² + 2bt + cc = 0, which assumes a direction of length 1. Starting 5 in front of a
    // sphere of radius 0.5: b = -5, cc = 24.75, disc = 0.25, t = 4.5.
    const float b = glm::dot(oc, r.direction), cc = glm::dot(oc, oc) - rad * rad;
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    float t = -b - std::sqrt(disc);
    // A negative near root means the origin is inside or past the sphere, so the exit point is
    // tried; if that is negative too, the sphere lies behind.
    if (t < 0) t = -b + std::sqrt(disc);
    if (t < 0) return std::nullopt;
    return t;
}

std::optional<float> MeshCollider::Raycast(const Ray& r) const {
    auto* mf = GetComponent<MeshFilter>();
    if (!mf || !mf->mesh) return std::nullopt;
    return LocalBoxCast(*this, mf->mesh->bounds, r);
}

Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    Scene* s = Scene::active();
    if (!s) return false;
    bool any = false;
    for (Component* c : s->allComponents()) {
        auto* col = dynamic_cast<Collider*>(c);
        if (!col || !col->isActiveAndEnabled() || !(layerMask & (1 << col->gameObject()->layer))) continue;
        // On equal distances the first collider found stays, and hit is left untouched when
        // nothing matches.
        if (auto t = col->Raycast(ray); t && *t <= maxDistance && (!any || *t < hit.distance)) {
            hit = {col, *t, ray.GetPoint(*t)};
            any = true;
        }
    }
    return any;
}

} // namespace engine
