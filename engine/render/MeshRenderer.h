// MeshFilter holds the mesh of an object; MeshRenderer draws it with ordered material slots
// (sub-mesh i with slot i).
#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/Mesh.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer final : public Component {
public:
    // The slots as assigned (shared library materials or copies put there by the system).
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
        materials_ = std::move(m);
        instanced_.assign(materials_.size(), false);
    }
    // The renderer's own instances: slots still holding a shared material are replaced by a copy named
    // "<name> (Instance)" on first access, so changing them never touches the library.
    const std::vector<std::shared_ptr<Material>>& materials();
    // Writes the list back; the materials given become the renderer's own.
    void SetMaterials(std::vector<std::shared_ptr<Material>> m) {
        materials_ = std::move(m);
        instanced_.assign(materials_.size(), true);
    }
    // Slot 0.
    std::shared_ptr<Material> material() { return materials().empty() ? nullptr : materials()[0]; }
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetMaterial(std::shared_ptr<Material> m);
    int materialCount() const { return static_cast<int>(materials_.size()); }

    // World-space bounds of the mesh (nothing without a MeshFilter).
    Bounds worldBounds() const;

    // Set by the glTF loader for transparent objects that should also cast into the depth buffer etc.
    int sortingOrder = 0;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
};

} // namespace engine
