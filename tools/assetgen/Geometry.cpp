/*
 * Builds indexed triangle meshes whose triangles are grouped by material. Ellipsoid, tube and
 * lathe only describe themselves as a grid of callbacks, and AddGrid turns that into vertices and
 * triangles; the box writes its quads directly. Grid vertices carry a placeholder normal, so
 * ComputeNormals has to run once the shapes are in place, and ComputeTargetNormals after it,
 * because it stores differences from those normals. The spline and noise functions at the end are
 * pure helpers that touch no mesh.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace assetgen {

// Angles are in degrees. The product applies to a vector from right to left: first z, then x, then
// y.
quat Euler(vec3 d) {
    quat qx = glm::angleAxis(d.x * kDeg, vec3(1, 0, 0));
    quat qy = glm::angleAxis(d.y * kDeg, vec3(0, 1, 0));
    quat qz = glm::angleAxis(d.z * kDeg, vec3(0, 0, 1));
    return qy * qx * qz;
}

// Finds a material's index or adds it. Names and index lists grow together, so materials[i] always
// names sub[i].
int MeshData::Slot(const std::string& material) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == material) return static_cast<int>(i);
    materials.push_back(material);
    sub.emplace_back();
    return static_cast<int>(materials.size() - 1);
}

// Drops all indices but keeps the vertices.
void MeshData::SetSlots(const std::vector<std::string>& mats) {
    materials = mats;
    sub.assign(mats.size(), {});
}

uint32_t MeshData::Vertex(vec3 p, vec3 n, vec2 t) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    return static_cast<uint32_t>(pos.size() - 1);
}

size_t MeshData::TriangleCount() const {
    size_t n = 0;
    for (auto& s : sub)
        n += s.size() / 3;
    return n;
}

// Slots are matched by material name, so the same material may sit at a different index in each
// mesh.
void MeshData::Append(const MeshData& o, const Pose& pose) {
    // Taken before any vertex is added: the appended indices count from here.
    const uint32_t base = static_cast<uint32_t>(pos.size());
    for (size_t i = 0; i < o.pos.size(); ++i) {
        pos.push_back(pose.Apply(o.pos[i]));
        // Normals are directions, so they take the rotation but not the offset.
        nrm.push_back(pose.q * o.nrm[i]);
        uv.push_back(o.uv[i]);
    }
    for (size_t s = 0; s < o.sub.size(); ++s) {
        int d = Slot(o.materials[s]);
        for (uint32_t idx : o.sub[s])
            sub[d].push_back(base + idx);
    }
}

void MeshData::Transform(const Pose& pose) {
    for (auto& p : pos)
        p = pose.Apply(p);
    for (auto& n : nrm)
        n = pose.q * n;
}

// Swapping two corners reverses the winding. Stored normals keep their direction until they are
// computed again.
void MeshData::FlipSub(int s) {
    auto& t = sub[s];
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        std::swap(t[i + 1], t[i + 2]);
}

// Sums the face normals at each vertex, then normalises. With weld, vertices at the same place
// share one sum, so seams split by uv or material shade smoothly.
void MeshData::ComputeNormals(bool weld, float) {
    std::vector<vec3> acc(pos.size(), vec3(0));
    for (auto& s : sub)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            vec3 a = pos[s[i]], b = pos[s[i + 1]], c = pos[s[i + 2]];
            vec3 n = glm::cross(b - a, c - a); // area weighted
            acc[s[i]] += n;
            acc[s[i + 1]] += n;
            acc[s[i + 2]] += n;
        }
    if (weld) {
        struct Key {
            int64_t x, y, z;
            bool operator<(const Key& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
        };
        std::map<Key, vec3> sum;
        auto key = [](vec3 p) {
            // Positions are rounded to thousandths: 0.1234 and 0.1231 both give 123 and weld.
            return Key{std::llround(p.x * 1000.0), std::llround(p.y * 1000.0), std::llround(p.z * 1000.0)};
        };
        for (size_t i = 0; i < pos.size(); ++i)
            sum[key(pos[i])] += acc[i];
        for (size_t i = 0; i < pos.size(); ++i)
            acc[i] = sum[key(pos[i])];
    }
    nrm.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        float l = glm::length(acc[i]);
        // A vertex without any usable triangle gets an up vector instead of a division by zero.
        nrm[i] = l > 1e-12f ? acc[i] / l : vec3(0, 1, 0);
    }
}

// Applies each target's deltas to a copy, computes that copy's normals and stores the difference
// from nrm. The base normals must be current and made with the same weld setting, or vertices that
// don't move would get a difference too.
void MeshData::ComputeTargetNormals(bool weld) {
    for (auto& t : targets) {
        MeshData d;
        d.pos = pos;
        // Vertices beyond the end of a shorter delta list count as unmoved.
        for (size_t i = 0; i < pos.size() && i < t.delta.size(); ++i)
            d.pos[i] += t.delta[i];
        d.sub = sub;
        d.ComputeNormals(weld);
        t.dnormal.resize(pos.size());
        for (size_t i = 0; i < pos.size(); ++i)
            t.dnormal[i] = d.nrm[i] - nrm[i];
    }
}

// An empty mesh yields 1e30 here and -1e30 from Max, so the minimum lies above the maximum.
vec3 MeshData::Min() const {
    vec3 m(1e30f);
    for (auto& p : pos)
        m = glm::min(m, p);
    return m;
}
vec3 MeshData::Max() const {
    vec3 m(-1e30f);
    for (auto& p : pos)
        m = glm::max(m, p);
    return m;
}

// Samples (nu + 1) * (nv + 1) points row by row, picks one winding, then emits two triangles per
// cell. A negative slot leaves a hole.
void AddGrid(MeshData& m, const GridSpec& g) {
    std::vector<vec3> P((g.nu + 1) * (g.nv + 1));
    for (int j = 0; j <= g.nv; ++j)
        for (int i = 0; i <= g.nu; ++i)
            P[j * (g.nu + 1) + i] = g.position(i, j);
    auto at = [&](int i, int j) { return P[j * (g.nu + 1) + i]; };
    // Winding from the hint, decided once for the whole grid.
    double score = 0;
    for (int j = 0; j < g.nv; ++j)
        for (int i = 0; i < g.nu; ++i) {
            if (g.slotOf(i, j) < 0) continue;
            vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
            // Larger cells weigh more, so a few cells with a doubtful outward hint can't turn the
            // whole grid.
            score += glm::dot(n, g.outward((a + c) * 0.5f));
        }
    const bool flip = score < 0;
    std::unordered_map<int64_t, uint32_t> made;
    auto vtx = [&](int i, int j, int s) {
        // Slot, row and column are packed into one key, 20 bits each for row and column, so both
        // must stay below 1048576. Cells of one slot share corners; at a slot border each side
        // gets its own vertex and uv.
        int64_t k = (static_cast<int64_t>(s) << 40) | (static_cast<int64_t>(j) << 20) | i;
        auto it = made.find(k);
        if (it != made.end()) return it->second;
        uint32_t v = m.Vertex(at(i, j), vec3(0, 1, 0), g.uv(i, j, s));
        made.emplace(k, v);
        return v;
    };
    for (int j = 0; j < g.nv; ++j)
        for (int i = 0; i < g.nu; ++i) {
            int s = g.slotOf(i, j);
            if (s < 0) continue;
            uint32_t a = vtx(i, j, s), b = vtx(i + 1, j, s), c = vtx(i + 1, j + 1, s), d = vtx(i, j + 1, s);
            auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
                // Where a row collapses to a point, as at a pole, one triangle of each quad has no
                // area and is dropped.
                if (glm::length(glm::cross(m.pos[y] - m.pos[x], m.pos[z] - m.pos[x])) < 1e-10f) return;
                if (flip)
                    m.Tri(s, x, z, y);
                else
                    m.Tri(s, x, y, z);
            };
            tri(a, b, c);
            tri(a, c, d);
        }
}

void AddEllipsoid(MeshData& m, int s, vec3 center, vec3 radii, int seg, int rings, const Pose& pose,
                  UvBox box) {
    GridSpec g;
    g.nu = seg;
    g.nv = rings;
    g.position = [&](int i, int j) {
        // The second angle runs from the bottom pole at j = 0 to the top. With 4 rings, j = 2 is
        // the equator.
        float th = 2 * kPi * i / seg, ph = kPi * j / rings;
        vec3 l =
            center + radii * vec3(std::sin(ph) * std::cos(th), -std::cos(ph), std::sin(ph) * std::sin(th));
        return pose.Apply(l);
    };
    g.uv = [&](int i, int j, int) { return box.At(float(i) / seg, float(j) / rings); };
    g.slotOf = [&](int, int) { return s; };
    vec3 c = pose.Apply(center);
    g.outward = [c](vec3 p) { return p - c; };
    AddGrid(m, g);
}

void AddBox(MeshData& m, int s, vec3 center, vec3 h, const Pose& pose, UvBox box) {
    // Six faces, each its own grid of one quad so that normals stay flat after welding elsewhere.
    const vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        int a = f / 2;
        float sign = (f % 2) ? -1.f : 1.f;
        // Faces come in pairs per axis, plus then minus. For f = 3, a is 1 and the sign negative:
        // the normal is -y, with u along z and v along x.
        vec3 n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
        vec3 hu = u * h[(a + 1) % 3], hv = v * h[(a + 2) % 3], hn = n * h[a];
        vec3 q[4] = {center + hn - hu - hv, center + hn + hu - hv, center + hn + hu + hv,
                     center + hn - hu + hv};
        uint32_t idx[4];
        vec3 wn = pose.q * n;
        for (int k = 0; k < 4; ++k)
            idx[k] = m.Vertex(pose.Apply(q[k]), wn, box.At(k == 1 || k == 2, k >= 2));
        vec3 fn = glm::cross(m.pos[idx[1]] - m.pos[idx[0]], m.pos[idx[2]] - m.pos[idx[0]]);
        // u, v and n form a left-handed set on the minus faces, so those need the opposite
        // winding.
        if (glm::dot(fn, wn) >= 0) {
            m.Tri(s, idx[0], idx[1], idx[2]);
            m.Tri(s, idx[0], idx[2], idx[3]);
        } else {
            m.Tri(s, idx[0], idx[2], idx[1]);
            m.Tri(s, idx[0], idx[3], idx[2]);
        }
    }
}

void AddTube(MeshData& m, int s, const std::vector<vec3>& path, const std::function<float(float)>& radius,
             int seg, UvBox box, vec3 upHint, float scaleN, float scaleB) {
    const int n = static_cast<int>(path.size());
    // A single point has no direction, and t below would divide by zero.
    if (n < 2) return;
    std::vector<vec3> T(n), N(n), B(n);
    for (int i = 0; i < n; ++i) {
        // Central difference inside the path, one-sided at its ends. The two points used must
        // differ, or the tangent can't be normalised.
        vec3 t = path[std::min(i + 1, n - 1)] - path[std::max(i - 1, 0)];
        T[i] = glm::normalize(t);
        vec3 b = glm::cross(T[i], upHint);
        // The path runs along upHint here, so the x axis serves as the reference instead.
        if (glm::length(b) < 1e-4f) b = glm::cross(T[i], vec3(1, 0, 0));
        B[i] = glm::normalize(b);
        N[i] = glm::normalize(glm::cross(B[i], T[i]));
    }
    // Rings 0 and n+1 are the end caps collapsed onto the path ends.
    GridSpec g;
    g.nu = seg;
    g.nv = n + 1;
    g.position = [&](int i, int j) {
        if (j == 0) return path.front();
        if (j == n + 1) return path.back();
        int k = j - 1;
        // Progress counts path points, not length. With 5 points, ring j = 3 is k = 2 and t = 0.5.
        float t = float(k) / (n - 1);
        float th = 2 * kPi * i / seg;
        float r = radius(t);
        return path[k] + (N[k] * std::cos(th) * scaleN + B[k] * std::sin(th) * scaleB) * r;
    };
    g.uv = [&](int i, int j, int) { return box.At(float(i) / seg, float(j) / (n + 1)); };
    g.slotOf = [&](int, int) { return s; };
    g.outward = [&](vec3 p) {
        // nearest path point
        float best = 1e30f;
        vec3 q = path[0];
        for (auto& c : path) {
            float d = glm::dot(p - c, p - c);
            if (d < best) best = d, q = c;
        }
        vec3 o = p - q;
        return glm::length(o) > 1e-6f ? o : (p == path.front() ? -T.front() : T.back());
    };
    AddGrid(m, g);
}

// Turns a profile of (radius, height) pairs around the y axis; sx and sz stretch the circle to an
// ellipse. No caps are added: an end is closed only if its radius is 0.
void AddLathe(MeshData& m, int s, const std::vector<vec2>& profile, int seg, const Pose& pose, UvBox box,
              float sx, float sz) {
    const int n = static_cast<int>(profile.size());
    GridSpec g;
    g.nu = seg;
    g.nv = n - 1;
    g.position = [&](int i, int j) {
        float th = 2 * kPi * i / seg;
        vec2 pr = profile[j];
        return pose.Apply(vec3(pr.x * std::cos(th) * sx, pr.y, pr.x * std::sin(th) * sz));
    };
    g.uv = [&](int i, int j, int) { return box.At(float(i) / seg, float(j) / (n - 1)); };
    g.slotOf = [&](int, int) { return s; };
    g.outward = [&](vec3 p) {
        vec3 l = glm::inverse(pose.q) * (p - pose.p);
        // radial, plus the ends of the axis
        vec3 o(l.x, 0, l.z);
        // On the axis there is no radial direction, so the hint points up or down, depending on
        // which half of the profile's height the point is in.
        if (glm::length(o) < 1e-3f)
            o = vec3(0, l.y > (profile.front().y + profile.back().y) / 2 ? 1.f : -1.f, 0);
        return pose.q * o;
    };
    AddGrid(m, g);
}

// Catmull-Rom curve through the control points, sampled at n evenly spaced parameters; n must be
// at least 2. Fewer than two control points come back unchanged.
std::vector<vec3> Spline(const std::vector<vec3>& p, int n) {
    std::vector<vec3> out;
    const int k = static_cast<int>(p.size());
    if (k < 2) return p;
    for (int i = 0; i < n; ++i) {
        float t = float(i) / (n - 1) * (k - 1);
        // The last sample would start a segment past the end. With 5 points t reaches 4, the clamp
        // gives seg = 3 and u = 1, which lands exactly on the last point.
        int seg = std::min(static_cast<int>(t), k - 2);
        float u = t - seg;
        // At the ends the missing outer neighbour is replaced by the end point itself.
        vec3 p0 = p[std::max(seg - 1, 0)], p1 = p[seg], p2 = p[seg + 1], p3 = p[std::min(seg + 2, k - 1)];
        float u2 = u * u, u3 = u2 * u;
        out.push_back(0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                              (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3));
    }
    return out;
}

// Repeatable value from 0 to 1 for a lattice point; the unsigned arithmetic may wrap.
static float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / float(0xffffff);
}

float Noise2(float x, float y, uint32_t seed) {
    // Floor rather than a plain cast keeps negative input continuous: x = -0.25 gives cell -1 and
    // fraction 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // Smoothstep makes the slope zero at lattice points, which hides the cell edges.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed),
          d = Hash(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Sums octaves of halving strength and roughly doubling frequency, each with its own seed. Needs
// at least one octave.
float Fbm2(float x, float y, uint32_t seed, int octaves) {
    float s = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        s += amp * Noise2(x, y, seed + o * 17);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights, 0.875 for three octaves, keeps the result between 0 and 1.
    return s / norm;
}

} // namespace assetgen
