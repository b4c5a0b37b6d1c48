// Small helpers shared by the Interface sections: finding objects and renderers by name, colour
// arguments, material copies.
#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "scene/Definitions.h"

#include <memory>
#include <string>
#include <string_view>

namespace sarnevo::detail {

// Scene objects are found by exact name at the moment of use (active objects only).
inline engine::GameObject* Find(std::string_view name) {
    return engine::GameObject::Find(name);
}

inline engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::MeshRenderer>() : nullptr;
}
inline engine::MeshRenderer* Renderer(std::string_view name) {
    return RendererOf(Find(name));
}

// A colour is used only when all three components lie within 0..1.
inline bool ValidColor(float r, float g, float b) {
    auto in = [](float v) { return v >= 0.0f && v <= 1.0f; };
    return in(r) && in(g) && in(b);
}

inline void Tint(engine::Material& m, float r, float g, float b) {
    m.color = engine::Color(r, g, b, 1.0f);
}

// A fresh copy of a library material; a library entry that failed to load cannot be used.
inline std::shared_ptr<engine::Material> CopyOf(const std::shared_ptr<engine::Material>& m,
                                                std::string_view what) {
    if (!m) throw SceneError("material not available: " + std::string(what));
    return engine::Material::Copy(*m);
}

inline void ReleaseUnused() {
    engine::Resources::UnloadUnusedAssets();
}

inline void SetRendererEnabled(std::string_view name, bool on) {
    if (auto* r = Renderer(name)) r->enabled = on;
}

} // namespace sarnevo::detail
