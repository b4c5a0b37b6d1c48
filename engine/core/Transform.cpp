/*
 * Computes world poses from local ones on demand. Nothing is cached: getters walk up the parent
 * chain each time, and setters convert a world value into the parent's space and store only local
 * values. SetParent edits the tree, moving a transform between its parent's child list and the
 * scene's root list.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

// Scale applies first, then rotation, then translation.
Matrix4x4 Transform::localMatrix() const {
    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_)
        m = p->localMatrix() * m;
    return m;
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}

// Inverts the parent's matrix, so no scale above this transform may be zero.
void Transform::SetPosition(Vector3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation;
    for (const Transform* p = parent_; p; p = p->parent_)
        q = p->localRotation * q;
    return q;
}

// Solves parent * local = world. With the parent turned 90 degrees about Y and 120 wanted, the
// local turn is 30; the normalize stops rounding errors from building up.
void Transform::SetRotation(Quaternion world) {
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

// A plain product of the local scales; rotations between them are ignored.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_)
        s *= p->localScale;
    return s;
}

void Transform::Translate(Vector3 d, Space space) {
    // Only rotated, not scaled, so the step keeps its length in world units under a scaled parent.
    if (space == Space::Self) d = rotation() * d;
    SetPosition(position() + d);
}

void Transform::Rotate(Vector3 e, Space space) {
    const Quaternion q = Euler::ToQuaternion(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        localRotation = glm::normalize(localRotation * q);
    else
        SetRotation(glm::normalize(q * rotation()));
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    if (glm::length(axis) < 1e-8f) return;
    const Quaternion q = glm::angleAxis(degrees * Mathf::Deg2Rad, glm::normalize(axis));
    SetPosition(point + q * (position() - point));
    SetRotation(glm::normalize(q * rotation()));
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 f = target - position();
    if (glm::length(f) < 1e-8f) return;
    f = glm::normalize(f);
    Vector3 r = glm::cross(worldUp, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f); // looking along the up axis
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: the object's +X, +Y, +Z in world space
    SetRotation(glm::normalize(glm::quat_cast(m)));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read before relinking, since these values depend on the old parent chain.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    Scene* scene = gameObject_->scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (scene) {
        scene->RemoveRoot(this);
    }
    parent_ = newParent;
    if (parent_)
        parent_->children_.push_back(this);
    else if (scene)
        scene->AddRoot(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
        // Division undoes the new parent's scale: world 6 under a parent of 2 gives 3. Where the
        // parent's scale is zero, the world value is stored instead of dividing by it.
        localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                             ps.z != 0 ? ws.z / ps.z : ws.z);
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : gameObject_->scene()->roots();
    auto it = std::find(sib.begin(), sib.end(), this);
    return it == sib.end() ? -1 : static_cast<int>(it - sib.begin());
}

// Takes the first child with the right name on each level and does not go back: with two children
// A, a B under the second is not found by "A/B". An empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// The walk begins at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

} // namespace engine
