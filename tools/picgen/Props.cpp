/*
 * Builds coloured triangle meshes piece by piece and hangs them in the head scene for a single
 * picture. The caller gets a colour's index from Slot, passes it to the solid and sheet builders,
 * and calls Place once the geometry is complete. The builders all end in Vert and Tri, some by way
 * of another builder, so normals and winding are settled in one place. The free functions compute
 * point paths for Tube, read tooth positions from the posed scene, or alter scene objects. Those
 * alterations register their undo with the Studio, so they last until Studio::Clear.
 */
#include "Props.h"

#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {
constexpr float kPi = 3.14159265f;

// The helper axis must not be nearly parallel to the unit vector d, or the cross product shrinks
// towards zero. Y serves until d comes within about 26 degrees of it (|d.y| of 0.9 or more), then
// X takes over.
Vector3 AnyPerpendicular(Vector3 d) {
    const Vector3 a = std::fabs(d.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return glm::normalize(glm::cross(d, a));
}
} // namespace

// A slot index is at once the position in slots_ and in mesh_->subMeshes, so both must grow
// together. Asking again for the same colour and transparency returns the old index, which keeps
// one material per look; the same colour in opaque and transparent form takes two slots.
int Shape::Slot(Color c, bool transparent) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].first.r == c.r && slots_[i].first.g == c.g && slots_[i].first.b == c.b &&
            slots_[i].first.a == c.a && slots_[i].second == transparent)
            return static_cast<int>(i);
    slots_.emplace_back(c, transparent);
    mesh_->subMeshes.emplace_back();
    return static_cast<int>(slots_.size() - 1);
}

// Positions, normals and uv are parallel arrays, so vertices must be added only here. A normal too
// short to normalise, as where a sheet collapses to a point, becomes straight up instead of
// dividing by nearly zero.
uint32_t Shape::Vert(Vector3 p, Vector3 n) {
    mesh_->vertices.push_back(p);
    const float l = glm::length(n);
    mesh_->normals.push_back(l > 1e-8f ? n / l : Vector3(0, 1, 0));
    mesh_->uv.push_back({0, 0});
    return static_cast<uint32_t>(mesh_->vertices.size() - 1);
}

// Callers need not care about winding: if the face normal opposes the sum of the three vertex
// normals, b and c are swapped. Triangles with almost no area are dropped first, since their
// direction could not be judged; they arise at the point of a cone, for example.
void Shape::Tri(int slot, uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_->vertices;
    const auto& n = mesh_->normals;
    const Vector3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::dot(f, f) < 1e-14f) return;
    if (glm::dot(f, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    mesh_->subMeshes[static_cast<size_t>(slot)].insert(mesh_->subMeshes[static_cast<size_t>(slot)].end(),
                                                       {a, b, c});
}

// The front faces along dP/du x dP/dv. The back is a second set of vertices with negated normals,
// and Tri turns the same index order round for it. With nu = nv = 1 each side has 4 vertices and 2
// triangles.
void Shape::Sheet(int slot, int nu, int nv, const std::function<Vector3(float, float)>& p, bool twoSided) {
    const float e = 1e-3f;
    for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
        const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) {
                const float u = static_cast<float>(i) / nu, v = static_cast<float>(j) / nv;
                // The slope is measured across a small step on both sides of the point. Clamping
                // makes it one-sided at the borders, so p is never called outside 0..1.
                const float u0 = std::max(0.0f, u - e), u1 = std::min(1.0f, u + e);
                const float v0 = std::max(0.0f, v - e), v1 = std::min(1.0f, v + e);
                Vector3 n = glm::cross(p(u1, v) - p(u0, v), p(u, v1) - p(u, v0));
                Vert(p(u, v), side ? -n : n);
            }
        const int row = nu + 1;
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
                Tri(slot, a, b, d);
                Tri(slot, a, d, c);
            }
    }
}

void Shape::Tube(int slot, const std::vector<Vector3>& path, const std::function<float(float)>& r, int sides,
                 bool caps) {
    if (path.size() < 2) return;
    const size_t n = path.size();
    // The direction at an inner point runs from its predecessor to its successor, which tilts the
    // ring halfway into a bend; the two ends use their single neighbour. Coincident points fall
    // back to +Z.
    auto tangent = [&](size_t i) {
        const Vector3 d = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
        return glm::length(d) > 1e-8f ? glm::normalize(d) : Vector3(0, 0, 1);
    };
    // Parallel-transported frames, so that long bent wires do not twist.
    Vector3 t = tangent(0), u = AnyPerpendicular(t);
    std::vector<uint32_t> rings;
    for (size_t i = 0; i < n; ++i) {
        const Vector3 ti = tangent(i);
        // Removing the part of u along the new tangent carries the previous ring's orientation
        // forward. Choosing a fresh perpendicular at each point could make neighbouring rings jump
        // and twist the wall.
        u = glm::normalize(u - ti * glm::dot(u, ti));
        const Vector3 w = glm::cross(ti, u);
        // The radius parameter follows the point index, not the distance travelled, so unevenly
        // spaced points stretch the radius profile.
        const float ri = r(static_cast<float>(i) / static_cast<float>(n - 1));
        rings.push_back(static_cast<uint32_t>(mesh_->vertices.size()));
        // Each ring has sides + 1 vertices, the last at the place of the first, so s + 1 below
        // needs no wrap-around.
        for (int s = 0; s <= sides; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
            const Vector3 dir = u * std::cos(a) + w * std::sin(a);
            Vert(path[i] + dir * ri, dir);
        }
        t = ti;
    }
    for (size_t i = 0; i + 1 < n; ++i)
        for (int s = 0; s < sides; ++s) {
            const uint32_t a = rings[i] + s, b = a + 1, c = rings[i + 1] + s, d = c + 1;
            Tri(slot, a, b, d);
            Tri(slot, a, d, c);
        }
    if (!caps) return;
    // The caps copy the rim vertices with the end direction as normal, which keeps the edge sharp
    // instead of shaded round. A two-point tube with 16 sides has 34 wall vertices and 33 per cap,
    // 100 in all.
    for (size_t end : {size_t{0}, n - 1}) {
        const Vector3 out = end == 0 ? -tangent(0) : tangent(n - 1);
        const uint32_t centre = Vert(path[end], out);
        for (int s = 0; s < sides; ++s) {
            const uint32_t a = Vert(mesh_->vertices[rings[end] + s], out);
            const uint32_t b = Vert(mesh_->vertices[rings[end] + s + 1], out);
            Tri(slot, centre, a, b);
        }
    }
}

// The radius runs linearly from ra to rb, so a zero at one end makes a cone; Tri discards the
// collapsed triangles there.
void Shape::Cylinder(int slot, Vector3 a, Vector3 b, float ra, float rb, int sides) {
    Tube(
        slot, {a, b}, [ra, rb](float t) { return ra + (rb - ra) * t; }, sides);
}

void Shape::Ellipsoid(int slot, Vector3 c, Vector3 ax, Vector3 ay, Vector3 az, int seg) {
    const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
    const int rings = seg / 2 + 1;
    // Dividing each axis by its squared length gives the true surface normal of a stretched
    // ellipsoid: a semi-axis of 2 contributes with weight 0.5, one of 1 with weight 1. This holds
    // for axes at right angles to each other. The lower bound avoids a division by zero for a
    // vanishing axis.
    const Vector3 nx = ax / std::max(1e-6f, glm::dot(ax, ax)), ny = ay / std::max(1e-6f, glm::dot(ay, ay)),
                  nz = az / std::max(1e-6f, glm::dot(az, az));
    for (int j = 0; j <= rings; ++j) {
        const float phi = kPi * static_cast<float>(j) / rings;
        for (int i = 0; i <= seg; ++i) {
            const float th = 2 * kPi * static_cast<float>(i) / seg;
            const float x = std::sin(phi) * std::cos(th), y = -std::cos(phi),
                        z = std::sin(phi) * std::sin(th);
            Vert(c + ax * x + ay * y + az * z, nx * x + ny * y + nz * z);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = base + j * (seg + 1) + i, b = a + 1, cc = a + seg + 1, d = cc + 1;
            Tri(slot, a, cc, d);
            Tri(slot, a, d, b);
        }
}

// Every face gets four vertices of its own, 24 in all, so that the corners are not shaded smooth.
// The half-extent vectors may point anywhere, which allows turned boxes.
void Shape::Box(int slot, Vector3 c, Vector3 hx, Vector3 hy, Vector3 hz) {
    const Vector3 axes[3] = {hx, hy, hz};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            const Vector3 n = axes[a] * s, p = axes[(a + 1) % 3], q = axes[(a + 2) % 3];
            const uint32_t v0 = Vert(c + n - p - q, n), v1 = Vert(c + n + p - q, n),
                           v2 = Vert(c + n + p + q, n), v3 = Vert(c + n - p + q, n);
            Tri(slot, v0, v1, v2);
            Tri(slot, v0, v2, v3);
        }
}

// The shaft is a box and the head a two-sided sheet whose far edge shrinks to b. For width 2 and
// length 10 the head is min(4.5, 4.4) = 4.4 long and 3.6 wide, the shaft 5.6 long and 1.2 wide.
// The normal n must be neither zero nor parallel to b - a.
void Shape::Arrow(int slot, Vector3 a, Vector3 b, Vector3 n, float width) {
    const Vector3 d = b - a;
    const float len = glm::length(d);
    if (len < 1e-4f) return;
    const Vector3 f = d / len, side = glm::normalize(glm::cross(n, f)) * (width * 0.5f);
    const float headLen = std::min(len * 0.45f, width * 2.2f);
    const Vector3 neck = b - f * headLen;
    const Vector3 thick = glm::normalize(n) * (width * 0.35f);
    Box(slot, (a + neck) * 0.5f, side * 0.6f, thick, f * (glm::length(neck - a) * 0.5f));
    Sheet(slot, 1, 1, [&](float u, float v) {
        const Vector3 l = neck - side * 1.8f, r = neck + side * 1.8f;
        const Vector3 base = l + (r - l) * u;
        return base + (b - base) * v + thick * 0.0f;
    });
}

// Vertices are taken as coordinates in the given frame. Call it after the last builder, because
// the bounds are computed here, and the materials are listed in slot order to match the
// sub-meshes.
engine::GameObject* Shape::Place(Studio& studio, const std::string& name, engine::Transform* frame) {
    mesh_->name = name;
    mesh_->RecalculateBounds();
    auto* go = engine::GameObject::Create(name, frame);
    go->layer = engine::LayerMask::NameToLayer("Ivories");
    go->AddComponent<engine::MeshFilter>()->mesh = mesh_;
    std::vector<std::shared_ptr<engine::Material>> mats;
    for (const auto& [c, transparent] : slots_) {
        auto m = std::make_shared<engine::Material>(
            engine::Shader::Find(transparent ? "Transparent/Diffuse" : "Diffuse"));
        m->name = name;
        m->color = c;
        mats.push_back(m);
    }
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(std::move(mats));
    return studio.Stage(go);
}

// Angles are in degrees, measured from a towards b, and n steps give n + 1 points. With a =
// (5,0,0), b = (0,0,5), 0 to 180 and n = 2 the offsets are +5 in x, +5 in z, -5 in x. Unequal
// lengths of a and b give an ellipse.
std::vector<Vector3> Arc(Vector3 c, Vector3 a, Vector3 b, float from, float to, int n) {
    std::vector<Vector3> out;
    for (int i = 0; i <= n; ++i) {
        const float t = (from + (to - from) * static_cast<float>(i) / n) * kPi / 180;
        out.push_back(c + a * std::cos(t) + b * std::sin(t));
    }
    return out;
}

// The curve passes through every control point; the end points stand in for their missing outer
// neighbours. Each segment omits its end, which the next one supplies, so 4 controls at 8 per
// segment give 3 * 8 + 1 = 25 points.
std::vector<Vector3> Smooth(const std::vector<Vector3>& k, int per) {
    if (k.size() < 3) return k;
    std::vector<Vector3> out;
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        const Vector3 p0 = k[i == 0 ? 0 : i - 1], p1 = k[i], p2 = k[i + 1],
                      p3 = k[std::min(i + 2, k.size() - 1)];
        for (int s = 0; s < per; ++s) {
            const float t = static_cast<float>(s) / per, t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f *
                          ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                           (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
        }
    }
    out.push_back(k.back());
    return out;
}

// The pitch is the advance along the axis per turn, so 3 turns at pitch 2 climb 6. The radius is
// start - c, which should be perpendicular to the axis for a round coil. The n steps cover the
// whole helix, so more turns need a larger n to stay smooth.
std::vector<Vector3> Helix(Vector3 c, Vector3 axis, Vector3 start, float turns, float pitch, int n) {
    axis = glm::normalize(axis);
    const Vector3 a = start - c, b = glm::cross(axis, a);
    std::vector<Vector3> out;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n, ang = t * turns * 2 * kPi;
        out.push_back(c + a * std::cos(ang) + b * std::sin(ang) + axis * (pitch * turns * t));
    }
    return out;
}

engine::Transform* UpperFrame(Studio& s) {
    return s.upperFrame();
}
engine::Transform* LowerFrame(Studio& s) {
    return s.lowerFrame();
}
engine::Transform* JawFrame(Studio& s) {
    return s.jawFrame();
}

// Expects a two-character tooth number: first digit the quadrant, 1 and 2 being upper, second the
// position 1 to 8. A tooth absent from the scene counts as lying at the frame's origin.
ToothAt Tooth(Studio& s, const std::string& fdi) {
    ToothAt t;
    const bool upper = fdi[0] == '1' || fdi[0] == '2';
    engine::Transform* frame = upper ? s.upperFrame() : s.lowerFrame();
    // By path: findings that move teeth leave other objects named like a tooth behind.
    auto at = [&](const std::string& f) {
        const bool up = f[0] == '1' || f[0] == '2';
        auto* go = engine::GameObject::Find((up ? "UpperTeeth/" : "LowerTeeth/") + f);
        return go ? frame->InverseTransformPoint(go->transform()->position()) : Vector3(0);
    };
    t.neck = at(fdi);
    // The height is a fixed value just past the biting plane, not measured from the tooth's mesh.
    t.tip = Vector3(t.neck.x, upper ? -0.8f : 0.8f, t.neck.z);
    // Neighbours along the arch give its direction; the arch's centre lies behind the incisors.
    const char q = fdi[0];
    const int p = fdi[1] - '0';
    const std::string back = std::string(1, q) + std::to_string(std::min(8, p + 1));
    // The front neighbour of a central incisor lies across the midline: for 11 it is 21, while the
    // back one is 12. For 16 the pair is 15 and 17.
    const std::string front = p > 1 ? std::string(1, q) + std::to_string(p - 1)
                                    : std::string(1, q == '1'   ? '2'
                                                     : q == '2' ? '1'
                                                     : q == '3' ? '4'
                                                                : '3') +
                                          "1";
    Vector3 along = at(back) - at(front);
    along.y = 0;
    if (p == 8) along = at(fdi) - at(std::string(1, q) + "7"), along.y = 0;
    t.along = glm::length(along) > 1e-4f ? glm::normalize(along) : Vector3(0, 0, -1);
    Vector3 out = glm::cross(Vector3(0, 1, 0), t.along);
    // Of the two horizontal perpendiculars, the one pointing away from (0, -10) in x and z is
    // kept. For a neck at x = 25, z = -20 with along = (0,0,-1), the cross product is (-1,0,0);
    // its dot product with (25,0,-10) is -25, so it flips to (1,0,0).
    if (glm::dot(out, Vector3(t.neck.x, 0, t.neck.z + 10)) < 0) out = -out;
    t.outward = glm::normalize(out);
    t.width = glm::length(at(back) - at(front)) * 0.5f;
    return t;
}

// A renderer that is already off is left alone and gets no undo; otherwise Clear would switch on
// something that the findings had hidden. Unknown names are ignored.
void HideObject(Studio& s, const std::string& name) {
    auto* go = engine::GameObject::Find(name);
    if (!go) return;
    auto* r = go->GetComponent<engine::MeshRenderer>();
    if (!r || !r->enabled) return;
    r->enabled = false;
    s.OnClear([r] { r->enabled = true; });
}

// The undo stores the absolute position and rotation from before this call. Several shifts of one
// object still unwind correctly because Clear runs the undos newest first. The extra rotation is
// applied about the object's own, already turned axes.
void ShiftObject(Studio& s, const std::string& name, Vector3 offset, Vector3 euler) {
    auto* go = engine::GameObject::Find(name);
    if (!go) return;
    engine::Transform* t = go->transform();
    const Vector3 p = t->localPosition;
    const engine::Quaternion q = t->localRotation;
    t->localPosition = p + offset;
    t->localRotation = q * engine::Euler::ToQuaternion(euler);
    s.OnClear([t, p, q] {
        t->localPosition = p;
        t->localRotation = q;
    });
}

// The factor multiplies the current scale, so two calls with 0.5 leave a quarter.
void ScaleObject(Studio& s, const std::string& name, float f) {
    auto* go = engine::GameObject::Find(name);
    if (!go) return;
    engine::Transform* t = go->transform();
    const Vector3 sc = t->localScale;
    t->localScale = sc * f;
    s.OnClear([t, sc] { t->localScale = sc; });
}

} // namespace picgen
