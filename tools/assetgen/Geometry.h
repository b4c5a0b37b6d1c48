// Mesh building blocks of the scene generator. Everything is built in the engine's left-handed space
// (+Y up, +Z forward); the glTF writer converts to glTF's right-handed space on the way out.
// Triangles wind clockwise seen from their front; the grid helpers orient themselves from a hint so
// that the shape functions need not care about winding.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

using glm::quat;
using glm::vec2;
using glm::vec3;

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// Euler angles in degrees applied about Z, then X, then Y (the engine's convention).
quat Euler(vec3 degrees);

struct Pose {
    vec3 p{0, 0, 0};
    quat q{1, 0, 0, 0};
    vec3 Apply(vec3 v) const { return p + q * v; }
    Pose operator*(const Pose& child) const { return {Apply(child.p), q * child.q}; }
    Pose Inverse() const {
        quat iq = glm::inverse(q);
        return {iq * -p, iq};
    }
};

struct UvBox {
    float u0, v0, u1, v1;
    vec2 At(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

struct MorphTarget {
    std::string name;
    std::vector<vec3> delta;
    std::vector<vec3> dnormal; // optional
};

struct MeshData {
    std::string name;
    std::vector<vec3> pos;
    std::vector<vec3> nrm;
    std::vector<vec2> uv;
    std::vector<std::vector<uint32_t>> sub;
    std::vector<std::string> materials; // material name per sub-mesh
    std::vector<MorphTarget> targets;

    // Sub-mesh index for a material name (appends a new sub-mesh for a new name).
    int Slot(const std::string& material);
    // Exactly n sub-meshes named by the given material list.
    void SetSlots(const std::vector<std::string>& mats);
    uint32_t Vertex(vec3 p, vec3 n, vec2 t);
    void Tri(int s, uint32_t a, uint32_t b, uint32_t c) { sub[s].insert(sub[s].end(), {a, b, c}); }
    size_t TriangleCount() const;
    // Appends another mesh moved by a pose; sub-meshes are matched by material name.
    void Append(const MeshData& o, const Pose& pose = {});
    void Transform(const Pose& pose);
    // Smooth normals from the faces; vertices at the same position share one normal when weld is set.
    void ComputeNormals(bool weld = true, float creaseCos = -2.0f);
    void FlipSub(int s);
    // Normal deltas of every morph target, from the normals of the fully deformed shape.
    void ComputeTargetNormals(bool weld);
    vec3 Min() const;
    vec3 Max() const;
};

// A grid of (nu + 1) x (nv + 1) vertices P(i, j); quads (i, j)-(i+1, j+1) go to the sub-mesh that
// slotOf(i, j) names (negative: no quad). outward(p) points out of the surface at p and fixes the
// winding. wrapU joins column nu to column 0 (positions only; UVs stay per column).
struct GridSpec {
    int nu = 8, nv = 8;
    std::function<vec3(int, int)> position;
    std::function<vec2(int, int, int /*slot*/)> uv; // per slot so that seams get their own UVs
    std::function<int(int, int)> slotOf;
    std::function<vec3(vec3)> outward;
};
void AddGrid(MeshData& m, const GridSpec& g);

// Simple solids, each into one sub-mesh.
void AddBox(MeshData& m, int s, vec3 center, vec3 half, const Pose& pose = {}, UvBox box = {0, 0, 1, 1});
void AddEllipsoid(MeshData& m, int s, vec3 center, vec3 radii, int seg, int rings, const Pose& pose = {},
                  UvBox box = {0, 0, 1, 1});
// Tube of radius r(t) along a polyline (t = 0..1 along it), closed at both ends.
void AddTube(MeshData& m, int s, const std::vector<vec3>& path, const std::function<float(float)>& radius,
             int seg, UvBox box = {0, 0, 1, 1}, vec3 upHint = {0, 1, 0}, float scaleN = 1.0f,
             float scaleB = 1.0f);
// Solid of revolution about +Y: profile points (radius, y) from bottom to top, closed at radius 0 ends.
void AddLathe(MeshData& m, int s, const std::vector<vec2>& profile, int seg, const Pose& pose = {},
              UvBox box = {0, 0, 1, 1}, float scaleX = 1, float scaleZ = 1);

// Catmull-Rom through points, n samples.
std::vector<vec3> Spline(const std::vector<vec3>& pts, int n);

// Deterministic value noise in 0..1.
float Noise2(float x, float y, uint32_t seed);
float Fbm2(float x, float y, uint32_t seed, int octaves = 4);

} // namespace assetgen
