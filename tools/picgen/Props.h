// Simple props for the composed pictures (toothbrush, floss, wires, plates, instruments, ...), built as
// engine meshes in jaw space: the patient looks along +Z, +X is the patient's right, +Y up, the biting
// plane is y = 0 (the frame of the scene's "Ivories"). A prop is staged below one of three frames: the
// jaw space itself, or the upper or lower jaw, so that it follows the jaw when the mouth opens or the
// arches are folded open.
#pragma once

#include "Studio.h"

#include "engine/assets/Mesh.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace picgen {

using engine::Color;
using engine::Vector3;

namespace colours {
inline constexpr Color kMetal{0.78f, 0.79f, 0.82f}, kDarkMetal{0.45f, 0.47f, 0.5f}, kGold{0.9f, 0.72f, 0.3f};
inline constexpr Color kAcrylicPink{0.93f, 0.45f, 0.55f}, kAcrylicBlue{0.35f, 0.55f, 0.95f};
inline constexpr Color kWood{0.86f, 0.7f, 0.46f}, kBristle{0.97f, 0.97f, 0.97f}, kFloss{0.98f, 0.98f, 0.95f};
inline constexpr Color kHandleBlue{0.15f, 0.45f, 0.85f}, kHandleGreen{0.2f, 0.7f, 0.45f};
inline constexpr Color kGel{0.15f, 0.35f, 0.95f}, kRubberDam{0.25f, 0.65f, 0.4f};
inline constexpr Color kArrow{0.9f, 0.15f, 0.1f}, kStrap{0.2f, 0.25f, 0.45f};
} // namespace colours

// A mesh under construction: one sub-mesh per colour; every triangle faces the way its normals point.
class Shape {
public:
    int Slot(Color c, bool transparent = false);
    // A parametric sheet P(u, v), u and v in 0..1. Normals come from the surface; twoSided adds the back.
    void Sheet(int slot, int nu, int nv, const std::function<Vector3(float, float)>& p, bool twoSided = true);
    // A round tube along a path, with closed ends (radius may vary along the path: r(t), t in 0..1).
    void Tube(int slot, const std::vector<Vector3>& path, const std::function<float(float)>& r,
              int sides = 10, bool caps = true);
    void Tube(int slot, const std::vector<Vector3>& path, float r, int sides = 10) {
        Tube(
            slot, path, [r](float) { return r; }, sides);
    }
    void Cylinder(int slot, Vector3 a, Vector3 b, float ra, float rb, int sides = 16);
    // An ellipsoid with semi-axes along three directions.
    void Ellipsoid(int slot, Vector3 centre, Vector3 ax, Vector3 ay, Vector3 az, int seg = 16);
    void Sphere(int slot, Vector3 centre, float r) {
        Ellipsoid(slot, centre, {r, 0, 0}, {0, r, 0}, {0, 0, r});
    }
    // A box with half-extents along three directions.
    void Box(int slot, Vector3 centre, Vector3 hx, Vector3 hy, Vector3 hz);
    void Box(int slot, Vector3 centre, Vector3 half) {
        Box(slot, centre, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z});
    }
    // A flat arrow from a to b with its head at b, lying in the plane with normal n.
    void Arrow(int slot, Vector3 a, Vector3 b, Vector3 n, float width);

    // The object in the scene (layer "Ivories"), staged for the current picture only.
    engine::GameObject* Place(Studio& studio, const std::string& name, engine::Transform* frame);

private:
    void Tri(int slot, uint32_t a, uint32_t b, uint32_t c);
    uint32_t Vert(Vector3 p, Vector3 n);
    std::shared_ptr<engine::Mesh> mesh_ = std::make_shared<engine::Mesh>();
    std::vector<std::pair<Color, bool>> slots_;
};

// Paths.
std::vector<Vector3> Arc(Vector3 centre, Vector3 a, Vector3 b, float degreesFrom, float degreesTo,
                         int n = 24);
std::vector<Vector3> Smooth(const std::vector<Vector3>& controls, int perSegment = 8); // Catmull-Rom
std::vector<Vector3> Helix(Vector3 centre, Vector3 axis, Vector3 start, float turns, float pitch, int n = 40);

// Where the teeth are, in the frame of their jaw (upper teeth in the upper frame, lower in the lower).
struct ToothAt {
    Vector3 neck;    // centre of the tooth's neck
    Vector3 tip;     // biting edge or cusp tips
    Vector3 outward; // horizontal, away from the tongue
    Vector3 along;   // horizontal, along the arch towards the back
    float width = 8; // along the arch
};
ToothAt Tooth(Studio& studio, const std::string& fdi);
engine::Transform* UpperFrame(Studio& studio);
engine::Transform* LowerFrame(Studio& studio);
engine::Transform* JawFrame(Studio& studio);

// Hides a scene object's renderer for the current picture.
void HideObject(Studio& studio, const std::string& name);
// Moves a scene object (by its local position, in its parent's frame) for the current picture.
void ShiftObject(Studio& studio, const std::string& name, Vector3 localOffset,
                 Vector3 extraEuler = {0, 0, 0});
// Scales a scene object for the current picture.
void ScaleObject(Studio& studio, const std::string& name, float factor);

} // namespace picgen
