// A named object of a scene with a tag, a layer, an active flag, a Transform and components.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;

class GameObject {
public:
    // Creates an object in the active scene, below parent (or at the root).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer = 0;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene* scene() const { return scene_; }
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first active object with this name, or with this path of names ("Ivories/LowerGum": an object
    // LowerGum whose parent is named Ivories). Uses the scene's name index.
    static GameObject* Find(std::string_view nameOrPath);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static GameObject* FindWithTag(std::string_view tag);

private:
    friend class Scene;
    GameObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (Transform* c : transform_.children())
            c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// Deferred destruction at the end of the frame (children go with their parent).
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);

// The first enabled component of type T on an active object of the active scene.
template <class T> T* FindObjectOfType();

// Named layers. "Default" is 0; "Ivories" is 8.
namespace LayerMask {
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
int GetMask(std::initializer_list<std::string_view> names);
} // namespace LayerMask

} // namespace engine

#include "engine/core/Scene.h"

template <class T> T* engine::FindObjectOfType() {
    Scene* s = Scene::active();
    if (!s) return nullptr;
    for (Component* c : s->allComponents())
        if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
    return nullptr;
}
