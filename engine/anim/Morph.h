// Mesh morphing: MorphComponent holds the channels of an object's mesh (its blend shapes) by name,
// each set in percent 0..100; MorphUpdater recomputes the deformed mesh from them while it is
// enabled. The deformed mesh is the object's own copy (the shared mesh stays untouched), marked
// modified so that the renderer uploads it again.
//
//   morph->SetPercent("Mouth", 40);  updater->enabled = true;  ... one frame later ...  enabled = false;
//
// The updater works in Update and again in LateUpdate, so a change made by a routine (which runs
// between the two) or in a GUI pass (before the next frame's Update) is applied in the same or the
// next frame. It only recomputes when a channel changed since its last computation.
#pragma once

#include "engine/assets/Mesh.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class MorphComponent : public Component {
public:
    struct Channel {
        std::string name;
        int blendShape = -1; // index into the base mesh's blend shapes
        float percent = 0;
    };

    // Channels of the mesh's blend shapes; called by the loader, or on first use from the MeshFilter.
    void Init(std::shared_ptr<const Mesh> base);
    const std::shared_ptr<const Mesh>& baseMesh() const { return base_; }

    Channel* GetChannel(std::string_view name);
    const Channel* GetChannel(std::string_view name) const;
    // False (and nothing changes) when there is no such channel. Values are kept as given.
    bool SetPercent(std::string_view name, float percent);
    float GetPercent(std::string_view name) const;
    const std::vector<Channel>& channels() const { return channels_; }
    // Grows with every change of a channel value.
    uint64_t revision() const { return revision_; }

    // Writes base + sum(percent / 100 * delta) into out (which must have the base's vertex count).
    void Deform(Mesh& out) const;

    void Awake() override;

private:
    void EnsureInit();
    std::shared_ptr<const Mesh> base_;
    std::vector<Channel> channels_;
    uint64_t revision_ = 0;
};

class MorphUpdater : public Component {
public:
    MorphUpdater() { enabled = false; }
    // Recomputes now, whether or not anything changed.
    void Recompute();
    int recomputeCount() const { return recomputes_; }
    // The object's own deformed mesh, once one has been made.
    const std::shared_ptr<Mesh>& deformedMesh() const { return deformed_; }

    void Update() override { RecomputeIfChanged(); }
    void LateUpdate() override { RecomputeIfChanged(); }

private:
    void RecomputeIfChanged();
    std::shared_ptr<Mesh> deformed_;
    uint64_t appliedRevision_ = ~uint64_t(0);
    int recomputes_ = 0;
};

// A copy of a mesh's data (the GPU handle is not copied).
std::shared_ptr<Mesh> CopyMesh(const Mesh& m);

} // namespace engine
