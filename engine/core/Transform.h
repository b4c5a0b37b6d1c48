// Position, rotation and scale of a GameObject relative to its parent, and the parent/child tree.
#pragma once

#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class Space { Self, World };

// A node of the scene tree. It stores the local pose; world values are worked out from the parent
// chain on each call, so a change to a parent shows at once in its descendants.
class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    // Not copyable, because parents, children and the scene hold its address.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Local pose, relative to the parent.
    Vector3 localPosition{0, 0, 0};
    // The constructor takes w first, so this is the identity rotation.
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1, 1, 1};

    GameObject* gameObject() const { return gameObject_; }

    Vector3 localEulerAngles() const { return Euler::FromQuaternion(localRotation); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation = Euler::ToQuaternion(degrees); }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return Euler::FromQuaternion(rotation()); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Euler::ToQuaternion(degrees)); }
    Vector3 lossyScale() const;

    // A world-space direction free of scale, since rotation() leaves scale out.
    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }

    Matrix4x4 localMatrix() const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    // The fourth component 1 makes the translation apply.
    Vector3 TransformPoint(Vector3 p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
    Vector3 InverseTransformPoint(Vector3 p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1)); }
    // Only rotation applies here: position and scale are ignored and the length is kept, unlike
    // TransformPoint.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(rotation()) * d; }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    // Turns the +Z axis towards a world point.
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform& target, Vector3 worldUp = Vector3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }

    // Tree.
    Transform* parent() const { return parent_; }
    // Re-parents (nullptr: scene root). worldPositionStays keeps the world pose.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Refers to the live list: re-parenting or destroying a child changes it, so loops that do
    // either need a copy, as in Scene::DestroyNow.
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // Child by name, or by a path of names separated by '/', below this transform.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root();

private:
    // Scene writes parent_ and children_ directly when it creates and destroys objects.
    friend class Scene;
    friend class GameObject;
    GameObject* gameObject_;
    // Null for a root, which the scene keeps in its root list.
    Transform* parent_ = nullptr;
    // Not owned: each child lives inside its own GameObject. The order is the sibling order.
    std::vector<Transform*> children_;
};

} // namespace engine
