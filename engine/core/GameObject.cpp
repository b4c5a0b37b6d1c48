/*
 * Implements objects that tell their scene about the changes it has to follow: new names and tags
 * go to its indexes, new components are registered with it, and destruction requests go to
 * MarkDestroyed or DestroyNow. Lookups by name or tag ask the active scene and find nothing when
 * there is none. The layer functions at the end stand apart and translate between names, numbers 0
 * to 31 and bit masks.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <array>
#include <stdexcept>

namespace engine {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* s = Scene::active();
    if (!s) s = &SceneManager::CreateEmptyScene("Untitled");
    return s->CreateObject(std::move(name), parent);
}

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (scene_) scene_->IndexName(this, old, name_);
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (scene_) scene_->IndexTag(this, old, tag_);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->active_) return false;
    return !destroyed_;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Under an inactive ancestor nothing wakes yet; the SetActive call that activates the last
    // such ancestor reaches this object through its children.
    if (active && scene_ && activeInHierarchy()) {
        // Components of objects that become active for the first time wake up now.
        std::vector<Component*> all;
        // Gathered before any of them wakes, because an Awake may add components or children and
        // so change the vectors being walked.
        CollectInChildren<Component>(all, false);
        for (Component* c : all)
            scene_->AwakeIfReady(c);
    }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // Set before registering, so that whatever the scene does with the component can already reach
    // its object.
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (scene_) scene_->RegisterComponent(raw);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Scene* s = Scene::active();
    return s ? s->Find(nameOrPath) : nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    Scene* s = Scene::active();
    return s ? s->FindWithTag(tag) : std::vector<GameObject*>{};
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto v = FindGameObjectsWithTag(tag);
    return v.empty() ? nullptr : v.front();
}

void Destroy(GameObject* go) {
    if (go && go->scene()) go->scene()->MarkDestroyed(go);
}

void Destroy(Component* c) {
    if (c && c->gameObject() && c->gameObject()->scene()) c->gameObject()->scene()->MarkDestroyed(c);
}

void DestroyImmediate(GameObject* go) {
    if (go && go->scene()) go->scene()->DestroyNow(go);
}

namespace LayerMask {
namespace {
// Layer numbers as the scene content is authored; unnamed layers are empty.
const std::array<const char*, 32>& names() {
    static const std::array<const char*, 32> n = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Ivories"};
    return n;
}
} // namespace
int NameToLayer(std::string_view name) {
    // The test for a non-empty entry keeps an empty name from matching an unnamed layer: "" gives
    // -1, not 3.
    for (size_t i = 0; i < names().size(); ++i)
        if (names()[i] && *names()[i] && name == names()[i]) return static_cast<int>(i);
    return -1;
}
std::string LayerToName(int layer) {
    // Entries after "Ivories" are null pointers, from which a std::string must not be built.
    if (layer < 0 || layer >= 32 || !names()[static_cast<size_t>(layer)]) return "";
    return names()[static_cast<size_t>(layer)];
}
int GetMask(std::initializer_list<std::string_view> list) {
    int mask = 0;
    for (auto n : list) {
        int l = NameToLayer(n);
        // Unknown names add no bit. {"Water", "UI"} gives 1 << 4 | 1 << 5 = 48.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}
} // namespace LayerMask

} // namespace engine
