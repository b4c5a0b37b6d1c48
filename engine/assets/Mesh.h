// Geometry: positions, normals, texture coordinates, sub-meshes (one per material slot) and named
// morph targets. Renderers draw sub-mesh i with material slot i. Front faces wind clockwise as seen
// from the front (left-handed space); texture coordinate (0, 0) is the bottom-left of a texture.
#pragma once

#include "engine/assets/GpuResource.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    void Encapsulate(Vector3 p);
    bool Contains(Vector3 p) const;
    // Distance along the ray to the first hit of the box, if any (direction need not be normalised).
    std::optional<float> IntersectRay(Vector3 origin, Vector3 direction) const;
    static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals; // may be empty
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<std::vector<uint32_t>> subMeshes;
    std::vector<BlendShape> blendShapes;

    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    // Triangle indices of one sub-mesh; empty for an index out of range.
    const std::vector<uint32_t>& GetTriangles(int subMesh) const;
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    size_t triangleCount() const;

    int GetBlendShapeIndex(std::string_view name) const;
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }

    Bounds bounds;
    void RecalculateBounds();
    void RecalculateNormals();
    // The smallest and largest texture coordinates that sub-mesh's triangles use (false if none).
    bool UVBounds(int subMesh, Vector2& mn, Vector2& mx) const;

    // Call after changing vertex data: the renderer re-uploads.
    void MarkModified() { ++version_; }
    uint64_t version() const { return version_; }

    std::unique_ptr<GpuResource> gpu;

private:
    uint64_t version_ = 1;
};

} // namespace engine
