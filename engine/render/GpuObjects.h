// GPU copies of textures and meshes, kept in the assets' `gpu` slots. They belong to one GL context
// (generation): after that context closed they are stale, are never deleted through GL, and are
// recreated on the next draw in a new context.
#pragma once

#include "engine/assets/GpuResource.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// What lives on the GPU right now (the memory bench and the leak tests read it).
struct GpuStats {
    int textures = 0;
    int meshes = 0;
    size_t textureBytes = 0;
    size_t bufferBytes = 0;
};

namespace GpuContext {
// Bumped whenever a context is created or destroyed; 0 means no context.
uint64_t generation();
void Begin(); // a context became current
void End();   // the context is about to go
const GpuStats& stats();
} // namespace GpuContext

class GpuTexture final : public GpuResource {
public:
    GpuTexture();
    ~GpuTexture() override;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    unsigned id = 0;
    int width = 0, height = 0;
    bool hasMips = false;
    size_t bytes = 0;
    uint64_t generation = 0;
};

struct GpuSubMesh {
    unsigned offsetBytes = 0;
    int count = 0;
};

// What one camera sees of sub-meshes [first, first + count): their triangles that face it and lie
// in its view, nearest first if asked, in an element buffer of their own (see Renderer.cpp).
struct GpuViewRun {
    const void* camera = nullptr; // for this camera and renderer (a mesh can be drawn by several)
    const void* renderer = nullptr;
    int first = 0, count = 0;
    bool nearestFirst = false;
    bool culled = false; // back faces and what lies outside the view left out
    unsigned ibo = 0;
    int indexCount = 0;
    size_t bytes = 0;
    Matrix4x4 objectToClip{0.0f}; // what the triangles were chosen for
    uint64_t meshVersion = 0;
    Matrix4x4 seenToClip{0.0f}; // where the object was on the last pass that drew it, and its mesh then
    uint64_t seenVersion = 0;
    uint64_t lastUsed = 0; // camera pass that last drew it
};

class GpuMesh final : public GpuResource {
public:
    GpuMesh();
    ~GpuMesh() override;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int vertexCount = 0;
    size_t indexCount = 0;
    std::vector<GpuSubMesh> subMeshes;
    std::vector<GpuViewRun> viewRuns;
    std::vector<Vector4> tangents; // kept so that morph re-uploads need not recompute them
    size_t bytes = 0;
    uint64_t generation = 0;
};

// Uploads when missing, stale or older than the asset; returns the GL name (0 if it cannot).
unsigned PrepareTexture(Texture2D& tex);
GpuMesh* PrepareMesh(Mesh& mesh);
// Replaces the run's element buffer contents (new storage: draws already queued keep the old).
void UploadViewRun(GpuViewRun& run, const std::vector<uint32_t>& indices);
// Frees the run's element buffer.
void ReleaseViewRun(GpuViewRun& run);

} // namespace engine
