/*
 * Works out what follows from a mesh's vertex and index lists: its box, smooth normals, triangle
 * count and the texture area a sub-mesh uses. It also tests points and rays against boxes. Nothing
 * is refreshed by itself after vertices change: the caller runs the recalculations, and of the two
 * only RecalculateNormals raises the version.
 */
#include "engine/assets/Mesh.h"

#include <algorithm>
#include <limits>

namespace engine {

// A default Bounds is a point at the origin, not an empty box: adding (4, 0, 0) to it gives centre
// and extents (2, 0, 0).
void Bounds::Encapsulate(Vector3 p) {
    const Vector3 mn = glm::min(min(), p), mx = glm::max(max(), p);
    *this = FromMinMax(mn, mx);
}

bool Bounds::Contains(Vector3 p) const {
    const Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

std::optional<float> Bounds::IntersectRay(Vector3 o, Vector3 d) const {
    // Each axis narrows the stretch of ray inside the box. Starting at 0 makes a box behind the
    // origin a miss and an origin inside return 0. The result counts in lengths of d: from z = -5
    // with d = (0, 0, 2), a box from -1 to 1 is hit at 2.
    float tmin = 0, tmax = std::numeric_limits<float>::max();
    const Vector3 mn = min(), mx = max();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return std::nullopt;
            continue;
        }
        float t1 = (mn[i] - o[i]) / d[i], t2 = (mx[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int s) const {
    static const std::vector<uint32_t> empty;
    if (s < 0 || s >= subMeshCount()) return empty;
    return subMeshes[static_cast<size_t>(s)];
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes)
        n += s.size() / 3;
    return n;
}

int Mesh::GetBlendShapeIndex(std::string_view n) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == n) return static_cast<int>(i);
    return -1;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (auto& v : vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (auto& sub : subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Front faces wind clockwise as seen from the front; in left-handed space that is (b-a) x (c-a).
            const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            // The cross product grows with the triangle's area, so larger triangles weigh more in
            // a shared normal.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    // Vertices without triangles, or whose sums cancel out, point up instead of dividing by zero.
    for (auto& n : normals)
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vector3(0, 1, 0);
    MarkModified();
}

bool Mesh::UVBounds(int s, Vector2& mn, Vector2& mx) const {
    const auto& tris = GetTriangles(s);
    bool any = false;
    for (uint32_t i : tris) {
        if (i >= uv.size()) continue;
        if (!any) {
            mn = mx = uv[i];
            any = true;
        } else {
            mn = glm::min(mn, uv[i]);
            mx = glm::max(mx, uv[i]);
        }
    }
    return any;
}

} // namespace engine
