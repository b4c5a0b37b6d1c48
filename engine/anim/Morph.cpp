/*
 * Blends a mesh's shapes into a private copy according to named percentages. MorphComponent keeps
 * the untouched base mesh and one channel per blend shape, and raises a revision number when a
 * value really changes. MorphUpdater compares that number with the one it last applied and, if
 * they differ, has Deform rebuild the copy from the base. The base must be taken from the
 * MeshFilter before the updater puts its copy there.
 */
#include "engine/anim/Morph.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace engine {

std::shared_ptr<Mesh> CopyMesh(const Mesh& m) {
    auto c = std::make_shared<Mesh>();
    c->name = m.name;
    c->vertices = m.vertices;
    c->normals = m.normals;
    c->tangents = m.tangents;
    c->uv = m.uv;
    c->subMeshes = m.subMeshes;
    c->blendShapes = m.blendShapes;
    c->bounds = m.bounds;
    return c;
}

void MorphComponent::Init(std::shared_ptr<const Mesh> base) {
    base_ = std::move(base);
    channels_.clear();
    if (!base_) return;
    for (int i = 0; i < base_->blendShapeCount(); ++i)
        channels_.push_back({base_->blendShapes[i].name, i, 0});
    ++revision_;
}

void MorphComponent::Awake() {
    EnsureInit();
}

void MorphComponent::EnsureInit() {
    // A base once held is kept: by now the filter may hold the deformed copy, which must not
    // become the base.
    if (base_) return;
    if (auto* mf = GetComponent<MeshFilter>(); mf && mf->mesh) Init(mf->mesh);
}

MorphComponent::Channel* MorphComponent::GetChannel(std::string_view name) {
    EnsureInit();
    for (auto& c : channels_)
        if (c.name == name) return &c;
    return nullptr;
}

const MorphComponent::Channel* MorphComponent::GetChannel(std::string_view name) const {
    // This overload cannot initialise, so before Init it finds nothing and GetPercent returns 0.
    for (auto& c : channels_)
        if (c.name == name) return &c;
    return nullptr;
}

bool MorphComponent::SetPercent(std::string_view name, float percent) {
    Channel* c = GetChannel(name);
    // NaN differs from itself, so it would raise the revision on each call and spread into the
    // vertices.
    if (!c || !std::isfinite(percent)) return false;
    if (c->percent != percent) {
        c->percent = percent;
        ++revision_;
    }
    return true;
}

float MorphComponent::GetPercent(std::string_view name) const {
    const Channel* c = GetChannel(name);
    return c ? c->percent : 0;
}

void MorphComponent::Deform(Mesh& out) const {
    if (!base_) return;
    const Mesh& b = *base_;
    // Starting from the base keeps deltas from piling up over calls. A delta of 2 at 40 percent
    // moves a vertex by 0.8.
    out.vertices = b.vertices;
    out.normals = b.normals;
    const size_t n = b.vertices.size();
    bool normalsMoved = false;
    for (const Channel& c : channels_) {
        if (c.percent == 0 || c.blendShape < 0 || c.blendShape >= b.blendShapeCount()) continue;
        const BlendShape& s = b.blendShapes[c.blendShape];
        const float w = c.percent / 100.0f;
        const size_t m = std::min(n, s.deltaVertices.size());
        for (size_t i = 0; i < m; ++i)
            out.vertices[i] += s.deltaVertices[i] * w;
        // Normal deltas that do not cover the whole mesh are skipped.
        if (s.deltaNormals.size() >= n && out.normals.size() >= n) {
            for (size_t i = 0; i < n; ++i)
                out.normals[i] += s.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    if (normalsMoved)
        for (auto& v : out.normals) {
            float l = glm::length(v);
            // Normals of almost no length stay as they are, which avoids a division by zero.
            if (l > 1e-12f) v /= l;
        }
    out.RecalculateBounds();
}

void MorphUpdater::RecomputeIfChanged() {
    auto* morph = GetComponent<MorphComponent>();
    if (!morph) return;
    if (deformed_ && morph->revision() == appliedRevision_) return;
    Recompute();
}

void MorphUpdater::Recompute() {
    auto* morph = GetComponent<MorphComponent>();
    auto* mf = GetComponent<MeshFilter>();
    if (!morph || !mf) return;
    if (!morph->baseMesh()) {
        if (!mf->mesh) return;
        morph->Init(mf->mesh);
    }
    if (!deformed_ || mf->mesh != deformed_) {
        deformed_ = CopyMesh(*morph->baseMesh());
        mf->mesh = deformed_;
    }
    morph->Deform(*deformed_);
    deformed_->MarkModified();
    // Read after Init, which raises the revision itself.
    appliedRevision_ = morph->revision();
    ++recomputes_;
}

} // namespace engine
