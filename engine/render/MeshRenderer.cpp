/*
 * Replaces shared materials by per-renderer copies on demand and derives world bounds from the
 * mesh's local box.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace engine {

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    instanced_.resize(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i) {
        // A slot copied or set by an earlier call is skipped, so repeated calls return the same
        // instances and keep changes made to them.
        if (instanced_[i] || !materials_[i]) continue;
        auto copy = Material::Copy(*materials_[i]);
        copy->name = materials_[i]->name + " (Instance)";
        materials_[i] = std::move(copy);
        instanced_[i] = true;
    }
    return materials_;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        instanced_.assign(1, true);
    } else {
        materials_[0] = std::move(m);
        instanced_.resize(materials_.size(), true);
        instanced_[0] = true;
    }
}

Bounds MeshRenderer::worldBounds() const {
    auto* mf = GetComponent<MeshFilter>();
    if (!mf || !mf->mesh) return {Vector3(transform()->position()), Vector3(0)};
    const Bounds& b = mf->mesh->bounds;
    const Matrix4x4 m = transform()->localToWorldMatrix();
    Bounds out{Vector3(m * Vector4(b.center, 1)), Vector3(0)};
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, so i = 5 is the corner (+, -, +). All
    // eight are needed, since after a rotation any of them can be the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = b.center + b.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        out.Encapsulate(Vector3(m * Vector4(corner, 1)));
    }
    return out;
}

} // namespace engine
