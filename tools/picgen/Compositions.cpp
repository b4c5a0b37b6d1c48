/*
 * Builds the table of dental pictures that need more than a findings string: an entry joins such a
 * string with a stage function that adds props or moves teeth and jaws, and with a sentence saying
 * what the picture shows. The helpers measure teeth through Tooth, collect geometry in a Shape and
 * leave it to Place to hang the result in a jaw's frame. Build only stores the stages; they run
 * later against a Studio, so within a stage a tooth has to be moved or scaled before it is
 * measured if the prop is to follow it. Compositions fills the table once and keeps it,
 * FindComposition searches it by key, and ThumbnailPicture answers from a separate map of gallery
 * keys.
 */
#include "Compositions.h"

#include "Props.h"

#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <map>

namespace picgen {

namespace {

namespace c = colours;
using V = Vector3;
using Stage = std::function<void(Studio&)>;

// --- camera and scene set-ups (findings strings) ---
const std::string kFront = "9|2||1|0||5|11||10|0|0|23|3e-1||";          // front teeth, mouth a little open
// These set-ups also serve as prefixes: entries further down append records with a plain +, as in
// kFrontClose + "21|11||...". That works because the strings end in "||", so the next record
// starts cleanly. Keep that ending when changing one of them.
const std::string kFrontClose = "9|2||1|0||5|11||10|0|0|16|2e-1||";     // one front tooth, close
const std::string kFrontWide = "9|2||1|0||5|Default||10|0|0|31|3e-1||"; // both arches from the front
const std::string kRightSide = "9|2||1|0||5|46||10|10|60|27|4e-1||";    // the patient's right back teeth
const std::string kLeftSide = "9|2||1|0||5|36||10|10|-60|27|4e-1||";    // the patient's left back teeth
const std::string kProfile = "9|2||1|0||5|Default||10|0|90|31|0||";     // denture from the right
const std::string kUpper180 = "9|3||1|0||5|PictureUpperArch||10|90|0|36|0||"; // upper arch from below
const std::string kLower180 = "9|3||1|0||5|PictureLowerArch||10|90|0|36|0||"; // lower arch from above
const std::string kBoth180 = "9|3||1|0||5|Default||10|90|0|45|0||";           // both arches folded open
const std::string kLowerMolar180 = "9|3||1|0||5|36||10|60|180|25|0||";        // lower left molars from above
const std::string kHeadProfile = "9|0||5|Default||10|0|90|70|0||";            // head from the right
const std::string kTransparentProfile = "9|1||5|Default||10|0|90|70|0||";
// Being objects at namespace scope, these strings are constructed during static initialisation.
// Build reads them, so the first call of Compositions belongs after that phase, not in a static
// initialiser of another source file.
const std::string kEndo = "9|2||1|0||7|2|3e-1||5|46||10|10|60|22|3e-1||11|1||"; // 46 with its roots

V Mid(V a, V b) {
    return (a + b) * 0.5f;
}

// Moves one tooth (its parent object, with everything on it) by an offset given in its jaw's frame, for
// the current picture: gaps, open and reverse bites that the findings cannot pose.
void ShiftTooth(Studio& st, const std::string& fdi, V offset) {
    // The first digit of a tooth number is its quadrant: 1 and 2 are upper, anything else is taken
    // as lower. So "11" becomes the path "UpperTeeth/11" and "41" becomes "LowerTeeth/41".
    const bool upper = fdi[0] == '1' || fdi[0] == '2';
    const std::string path = (upper ? "UpperTeeth/" : "LowerTeeth/") + fdi;
    auto* go = engine::GameObject::Find(path);
    // A tooth that is not in the scene, or that has no parent, is left alone without an error; the
    // picture is then made with the tooth unmoved.
    if (!go || !go->transform()->parent()) return;
    engine::Transform* frame = upper ? UpperFrame(st) : LowerFrame(st);
    engine::Transform* parent = go->transform()->parent();
    const V from = go->transform()->position();
    // The offset is added in the jaw's own space and the result taken back to world space, so the
    // shift keeps its direction relative to the jaw even when the jaw is turned or opened.
    const V to = frame->TransformPoint(frame->InverseTransformPoint(from) + offset);
    // Subtracting two points in the parent's space leaves a pure offset, free of the parent's
    // position but with its rotation and scale taken into account. If the parent were scaled by 2
    // against the jaw, a shift of 1.6 would be passed on as 0.8.
    ShiftObject(st, path, parent->InverseTransformPoint(to) - parent->InverseTransformPoint(from));
}

// --- props ---

// A toothbrush whose bristle tips lie on `at`, pointing along `bristles`; the handle leaves along
// `handle`. A rounded head 26 x 11 mm with four rows of rounded tufts, a slim neck and a handle.
void Toothbrush(Shape& s, V at, V bristles, V handle, Color colour = c::kHandleBlue) {
    bristles = glm::normalize(bristles);
    // Taking away the part of handle that runs along the bristles leaves a right angle between
    // them, so callers may give a rough direction: bristles (0, -1, 0) with handle (1, -0.15, 0)
    // yields (1, 0, 0). The two must not be parallel, because nothing would remain to normalise.
    handle = glm::normalize(handle - bristles * glm::dot(handle, bristles));
    const V across = glm::normalize(glm::cross(bristles, handle));
    const int body = s.Slot(colour), tuft = s.Slot(c::kBristle);
    constexpr float kTuft = 10.0f; // bristle length
    // The 1.6 matches the tuft sizes below: a tuft starts 1.2 above the middle of the head, is 9.4
    // long and ends in a ball of radius 1, and 1.2 + 9.4 + 1 = 11.6 = kTuft + 1.6. Change one of
    // these numbers alone and the bristle tips no longer reach `at`.
    const V headBack = at - bristles * (kTuft + 1.6f);
    // The middle of the head lies 10 mm along the handle, so `at` is under the free end of the
    // head rather than under its centre. Callers place the brush by that end.
    const V headMid = headBack + handle * 10.0f;
    s.Ellipsoid(body, headMid, handle * 14.5f, bristles * 2.0f, across * 5.8f, 20);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 4; ++j) {
            // u runs from -11 to 11.4 along the head and w from -3.9 to 3.9 across it. In the
            // outer rows u = -8.2 gives 0.40 + 0.61 = 1.01 and is dropped, while u = -5.4 gives
            // 0.78 and stays. The outer rows keep 5 tufts each and the inner ones 9, which makes
            // 28 of 36.
            const float u = -11.0f + 2.8f * i, w = -3.9f + 2.6f * j;
            // Tufts stay inside the head's rounded outline.
            if ((u * u) / (13.0f * 13.0f) + (w * w) / (5.0f * 5.0f) > 1.0f) continue;
            const V base = headMid + handle * u + across * w + bristles * 1.2f;
            s.Cylinder(tuft, base, base + bristles * (kTuft - 0.6f), 0.95f, 1.0f, 8);
            s.Sphere(tuft, base + bristles * (kTuft - 0.6f), 1.0f);
        }
    // The neck starts 13.5 mm from the middle of the head, inside the ellipsoid's 14.5, so that
    // the two overlap and no gap shows between them.
    const V neck0 = headMid + handle * 13.5f, neck1 = headMid + handle * 38.0f - bristles * 3.0f;
    s.Tube(
        body, {neck0, neck1}, [](float t) { return 2.0f + 1.4f * t; }, 12);
    // The handle begins at neck1 with radius 3.4, the value the neck's function reaches at t = 1
    // (2.0 + 1.4), so the parts meet without a step. The sine then swells it to 5.2 in the middle
    // and brings it back to about 3.4 at the end.
    s.Tube(
        body,
        Smooth({neck1, neck1 + handle * 50.0f - bristles * 3.0f, neck1 + handle * 115.0f - bristles * 4.0f},
               8),
        [](float t) { return 3.4f + 1.8f * std::sin(t * 3.14f); }, 16);
}

// An interdental brush: a twisted wire carrying a bottle-brush of bristles, on a thin handle.
void InterdentalBrush(Shape& s, V tip, V dir, V handleDir, Color colour = c::kHandleGreen) {
    dir = glm::normalize(dir);
    handleDir = glm::normalize(handleDir);
    const int wire = s.Slot(c::kMetal), bristle = s.Slot(c::kBristle), handle = s.Slot(colour);
    // `dir` points from the handle towards the tip, the way the brush is pushed in, so the wire
    // and the handle are laid out against it. The handle takes over 16 mm behind the tip, at
    // `bend`, and may leave in a quite different direction.
    const V back = tip - dir * 11.0f;
    s.Cylinder(wire, tip + dir * 0.5f, back - dir * 5.0f, 0.25f, 0.3f, 6);
    for (int i = 0; i < 18; ++i) {
        // Dividing by 17, one less than the number of rings, makes t reach exactly 1 on the last
        // ring. The bristles then cover 10 mm and grow from 1.2 at the tip to 2.0 at the back.
        // Change the count and the divisor together.
        const float t = static_cast<float>(i) / 17;
        const V p = tip - dir * (t * 10.0f);
        // The reference vector is tilted so that the cross product does not vanish for a brush
        // held along a main axis. A `dir` parallel to (0.3, 1, 0.2) would still leave nothing to
        // normalise. b needs no normalising, as dir and a are unit vectors at right angles.
        const V a = glm::normalize(glm::cross(dir, V(0.3f, 1, 0.2f)));
        const V b = glm::cross(dir, a);
        // Successive rings are turned by 1.3 radians, about 74 degrees. A ring is a cross of two
        // bristles at right angles, so it looks the same after 90 degrees; a step near that value
        // would line the bristles up in rows instead of a spiral.
        const float ang = static_cast<float>(i) * 1.3f;
        const V r = a * std::cos(ang) + b * std::sin(ang);
        const float len = 1.2f + 0.8f * t;
        s.Cylinder(bristle, p - r * len, p + r * len, 0.12f, 0.12f, 4);
        s.Cylinder(bristle, p - glm::cross(dir, r) * len, p + glm::cross(dir, r) * len, 0.12f, 0.12f, 4);
    }
    const V bend = back - dir * 5.0f;
    s.Tube(handle, {bend, bend + handleDir * 8.0f}, [](float t) { return 1.0f + 0.6f * t; });
    s.Tube(handle, {bend + handleDir * 8.0f, bend + handleDir * 55.0f}, 1.8f, 12);
}

// A wooden toothpick: triangular in section, pointed.
void WoodStick(Shape& s, V tip, V dir, float length = 55) {
    // Three sides give the triangular section. The radius function starts at 0.15 and reaches 1.75
    // at t = 0.4, from where min holds it constant. `dir` points towards the tip, so the stick
    // extends backwards from it.
    s.Tube(
        s.Slot(c::kWood), {tip, tip - glm::normalize(dir) * length},
        [](float t) { return 0.15f + 1.6f * std::min(1.0f, t * 2.5f); }, 3);
}

// The path is drawn as it comes. Callers that want rounded bends pass it through Smooth first; the
// cannula of Syringe and the frame of the rubber dam hand over bare corner points.
void Wire(Shape& s, const std::vector<V>& path, float r = 0.45f, Color colour = c::kMetal) {
    s.Tube(s.Slot(colour), path, r, 8);
}

// A drop of gel (etching gel, sealant) lying on a surface.
void Gel(Shape& s, V at, V normal, float r = 2.2f) {
    normal = glm::normalize(normal);
    // a and b span the surface on which the drop lies. The reference vector is slightly off the
    // vertical, so a normal of (0, 1, 0), as used for the cavity seen from above, still gives a
    // usable cross product.
    const V a = glm::normalize(glm::cross(normal, V(0.1f, 1, 0.3f))), b = glm::cross(normal, a);
    // The drop is centred on `at`, so half of it sinks into the surface and it looks stuck on
    // rather than floating. With r = 2.6 it is 2.6 by 2.08 across the surface and rises 1.17 above
    // it.
    s.Ellipsoid(s.Slot(c::kGel), at, a * r, normal * (r * 0.45f), b * (r * 0.8f));
}

// A syringe with a bent cannula whose opening is at `tip`.
void Syringe(Shape& s, V tip, V dir, Color content = c::kGel) {
    dir = glm::normalize(dir);
    // The double cross product is the part of the vertical at right angles to dir. For a vertical
    // dir it would be zero, and the added 0.001 keeps normalize from dividing by nothing; up is
    // then simply (0, 1, 0).
    const V up = glm::normalize(glm::cross(dir, glm::cross(V(0, 1, 0), dir)) + V(0, 0.001f, 0));
    const V bend = tip - dir * 6.0f - up * 2.0f;
    // For a tip at the origin and dir (1, 0, 0) the bend lies at (-6, -2, 0) and the barrel starts
    // at (-17.2, 6.4, 0). The syringe therefore leaves backwards and upwards along (-0.8, 0.6, 0),
    // clear of the tooth at its tip.
    const V start = bend - (dir * 0.8f - up * 0.6f) * 14.0f;
    Wire(s, {tip, bend, start}, 0.55f, c::kMetal);
    const V axis = glm::normalize(start - bend);
    s.Cylinder(s.Slot(content), start, start + axis * 6.0f, 1.3f, 4.0f, 16);
    s.Cylinder(s.Slot({0.85f, 0.9f, 0.95f, 0.55f}, true), start + axis * 6.0f, start + axis * 48.0f, 4.6f,
               4.6f, 20);
    // The contents have radius 4.0 inside a see-through barrel of 4.6, so they stay visible and
    // the surfaces do not coincide. They end 30 mm along the axis, where the plunger rod begins;
    // both values have to move together to show a different filling level.
    s.Cylinder(s.Slot(content), start + axis * 6.0f, start + axis * 30.0f, 4.0f, 4.0f, 16);
    s.Cylinder(s.Slot({0.95f, 0.95f, 0.95f}), start + axis * 30.0f, start + axis * 60.0f, 1.5f, 1.5f, 8);
    s.Cylinder(s.Slot({0.95f, 0.95f, 0.95f}), start + axis * 60.0f, start + axis * 61.5f, 7.0f, 7.0f, 20);
}

// A curing light: a pistol-like body with a bent light guide; blue light falls on `target`.
void CuringLight(Shape& s, V target, V from) {
    from = glm::normalize(from);
    const V up = glm::normalize(glm::cross(from, glm::cross(V(0, 1, 0), from)) + V(0, 0.001f, 0));
    // `from` points from the tooth to the lamp. The guide stops 6 mm short of the target so that
    // the blue beam between them can be seen.
    const V exit = target + from * 6.0f;
    const V bend = exit + from * 12.0f;
    const V back = bend + glm::normalize(up * 0.5f + from) * 40.0f;
    s.Tube(s.Slot({0.2f, 0.2f, 0.22f}), Smooth({exit, bend, back}, 8), 4.0f, 16);
    // The disc sits where the light guide enters the body and serves as the orange shield. In this
    // code a colour written with an alpha below 1 is passed to Slot together with true.
    s.Cylinder(s.Slot({0.95f, 0.5f, 0.1f, 0.7f}, true), back, back + glm::normalize(back - bend) * 2.0f, 9.0f,
               9.0f, 24);
    const V dir = glm::normalize(back - bend);
    s.Tube(
        s.Slot({0.93f, 0.93f, 0.95f}), {back, back + dir * 70.0f}, [](float t) { return 9.0f + 2.0f * t; },
        20);
    // The grip branches off 55 mm along the 70 mm body and runs against `up`, which gives the
    // pistol shape whatever direction the light comes from.
    s.Cylinder(s.Slot({0.93f, 0.93f, 0.95f}), back + dir * 55.0f, back + dir * 55.0f - up * 60.0f, 8.0f, 9.0f,
               16);
    // The beam leaves with the guide's radius of 4 and widens to 6. It ends half a millimetre
    // beyond the target, so that it runs into the tooth instead of stopping just above it.
    s.Cylinder(s.Slot({0.35f, 0.55f, 1.0f, 0.35f}, true), exit, target - from * 0.5f, 4.0f, 6.0f, 24);
}

// A contra-angle handpiece whose bur (or, for cleaning and polishing, rubber cup) touches `target`,
// coming from `from`.
void Handpiece(Shape& s, V target, V from, bool cup = false) {
    from = glm::normalize(from);
    // side is horizontal and at right angles to `from`. When the handpiece stands upright the
    // cross product vanishes and the small x term decides: from = (0, 1, 0) gives side = (1, 0,
    // 0).
    const V side = glm::normalize(glm::cross(from, V(0, 1, 0)) + V(0.001f, 0, 0));
    // The head starts 10 mm from the target with either tool: the bur fills that length by itself,
    // the cup takes 4 mm and its shank the other 6. The rest of the handpiece need not know which
    // one is fitted.
    const V head = target + from * 10.0f;
    const int metal = s.Slot(c::kMetal);
    if (cup) {
        const int rubber = s.Slot({0.93f, 0.93f, 0.88f});
        s.Cylinder(rubber, target, target + from * 4.0f, 3.2f, 2.2f, 20);
        s.Cylinder(metal, target + from * 4.0f, head, 0.7f, 0.7f, 8);
    } else {
        s.Cylinder(s.Slot({0.9f, 0.85f, 0.6f}), target, head, 0.6f, 0.5f, 8);
    }
    s.Cylinder(metal, head, head + from * 7.0f, 5.0f, 5.0f, 20);
    // The neck leaves from half the height of the 7 mm head and at its radius of 5, so its first
    // point lies on the head's outer wall.
    const V neck = head + from * 3.5f + side * 5.0f;
    s.Tube(
        metal, Smooth({neck, neck + side * 14.0f + from * 3.0f, neck + side * 30.0f + from * 12.0f}, 6),
        [](float t) { return 3.0f + 2.5f * t; }, 16);
    // This repeats the last point of the neck's path. Change the two together, or the grip comes
    // away from the neck.
    const V grip = neck + side * 30.0f + from * 12.0f;
    s.Tube(metal, {grip, grip + glm::normalize(side * 2.0f + from) * 80.0f}, 6.0f, 18);
}

// An endodontic file: a twisted shaft with a coloured handle, its tip at `tip`.
void EndoFile(Shape& s, V tip, V up, Color handle) {
    up = glm::normalize(up);
    // The reference vector is nearly horizontal, which suits files standing more or less upright
    // in a tooth. An `up` along (1, 0, 0.2) would leave nothing to normalise.
    const V a = glm::normalize(glm::cross(up, V(1, 0, 0.2f)));
    // The helix starts 0.35 off the axis and winds round the plain shaft drawn next, so the
    // cutting edge stands out from a solid core. The shaft ends 27 mm above the tip, where the
    // handle starts.
    s.Tube(s.Slot(c::kMetal), Helix(tip, up, tip + a * 0.35f, 12, 1.7f, 160), 0.22f, 6);
    s.Cylinder(s.Slot(c::kMetal), tip, tip + up * 27.0f, 0.15f, 0.35f, 6);
    s.Cylinder(s.Slot(handle), tip + up * 27.0f, tip + up * 38.0f, 2.6f, 2.6f, 6);
}

// A metal band around a tooth crown, level with the neck.
void Band(Shape& s, const ToothAt& t, float height = 3.5f) {
    const V centre = t.neck + (t.tip - t.neck) * 0.35f;
    const float rx = t.width * 0.55f, rz = t.width * 0.5f + 0.5f;
    const V dir = glm::normalize(t.tip - t.neck);
    // u runs once round the tooth and v across the height of the band. As 6.2832 is a full turn,
    // the columns at u = 0 and u = 1 meet and close the ring. v - 0.5 centres it, so a height of 2
    // reaches 1 mm to either side.
    s.Sheet(s.Slot(c::kMetal), 32, 1, [&](float u, float v) {
        const float a = u * 6.2832f;
        return centre + t.along * (rx * std::cos(a)) + t.outward * (rz * std::sin(a)) +
               dir * ((v - 0.5f) * height);
    });
}

// A point on the tongue side of a tooth, at its neck, `in` millimetres inwards.
V Lingual(const ToothAt& t, float in = 1.5f) {
    // The distance counts from half the tooth's width, so it is a clearance from the surface and
    // not from the middle: for a width of 8 and in = 1.5 the point lies 5.5 mm from the neck.
    // Wires meant to touch pass a small value, those running free a larger one.
    return t.neck - t.outward * (t.width * 0.5f + in);
}
// height is a fraction of the way from the neck (0) to the tip (1), whatever the tooth's size,
// while out is in millimetres. A negative height goes past the neck onto the gum, which LabialBow
// uses for its loops.
V Buccal(const ToothAt& t, float out = 1.0f, float height = 0.4f) {
    return t.neck + (t.tip - t.neck) * height + t.outward * (t.width * 0.45f + out);
}

std::vector<std::string> Arch(bool upper, bool includeMolars = true) {
    std::vector<std::string> out;
    const char right = upper ? '1' : '4', left = upper ? '2' : '3';
    // The names run in one sweep from the last tooth on the patient's right to the last on the
    // left, 17 to 11 and then 21 to 27. Callers join the points in this order, so sorting the
    // names would make the line jump across the mouth.
    for (int p = includeMolars ? 7 : 5; p >= 1; --p)
        out.push_back(std::string(1, right) + std::to_string(p));
    for (int p = 1; p <= (includeMolars ? 7 : 5); ++p)
        out.push_back(std::string(1, left) + std::to_string(p));
    return out;
}

// An acrylic plate on the palate (upper) or along the tongue side of the lower teeth, from the last
// tooth of one side round to the other.
void Plate(Studio& st, Shape& s, bool upper, Color colour = c::kAcrylicPink, float vault = 12) {
    std::vector<V> line;
    for (const auto& f : Arch(upper))
        line.push_back(Lingual(Tooth(st, f), 0.3f));
    line = Smooth(line, 6);
    const int slot = s.Slot(colour);
    const float sign = upper ? 1.0f : -1.0f;
    if (upper) {
        // The rear edge of the plate is held 2 mm behind the first point of the line. Without this
        // limit the 4 mm step back taken for mid would pull the sheet further behind the last
        // teeth.
        const float zBack = line.front().z - 2;
        s.Sheet(slot, static_cast<int>(line.size()) - 1, 10, [&](float u, float v) {
            // u is turned into a position along the line. The index is capped at size - 2 so that
            // i + 1 exists at u = 1: with 5 points f is 4, i becomes 3 and the remaining fraction
            // 1 gives the last point. This needs at least two points, since size - 2 would wrap
            // round below that.
            const float f = u * static_cast<float>(line.size() - 1);
            const size_t i = std::min(line.size() - 2, static_cast<size_t>(f));
            const V p = line[i] + (line[i + 1] - line[i]) * (f - static_cast<float>(i));
            // mid lies in the plane x = 0, so the parts coming from the left and right teeth meet
            // there at v = 1. The height is weighted twice, by the sine and by v: with a vault of
            // 12 the sheet has risen 4.2 mm at v = 0.5 and 12 mm at v = 1, before the final 1 mm
            // is added.
            const V mid(0, p.y + vault * std::sin(v * 1.5708f), std::max(zBack, p.z - 4));
            V q = p + (mid - p) * v;
            q.y += sign * 1.0f;
            return q;
        });
    } else {
        s.Sheet(slot, static_cast<int>(line.size()) - 1, 4, [&](float u, float v) {
            const float f = u * static_cast<float>(line.size() - 1);
            const size_t i = std::min(line.size() - 2, static_cast<size_t>(f));
            const V p = line[i] + (line[i + 1] - line[i]) * (f - static_cast<float>(i));
            // For the lower jaw the sheet leans horizontally towards the point x = 0, z = 12 while
            // it drops, and ends 6 mm further in and 11 mm lower. The next line supplies a
            // direction of its own when a point lies almost on that centre and has none.
            V in = V(-p.x, 0, 12 - p.z);
            in = glm::length(in) > 0.1f ? glm::normalize(in) : V(0, 0, -1);
            return p + in * (6.0f * v) + V(0, -10.0f * v - 1.0f, 0);
        });
    }
}

// A clasp: a wire arm round the cheek side of a molar, its ends running into the plate.
void Clasp(Studio& st, Shape& s, const std::string& fdi) {
    const ToothAt t = Tooth(st, fdi);
    const V front = Buccal(t, 0.6f, 0.25f) - t.along * (t.width * 0.45f);
    const V back = Buccal(t, 0.6f, 0.25f) + t.along * (t.width * 0.45f);
    // The arm has to cross the row of teeth at either end. These points lie just beyond the
    // crown's width and a fifth of the way down from the tip, so the wire passes through the
    // spaces beside the tooth and not through its crown.
    const V overFront = t.tip - t.along * (t.width * 0.55f) + (t.neck - t.tip) * 0.2f;
    const V overBack = t.tip + t.along * (t.width * 0.55f) + (t.neck - t.tip) * 0.2f;
    // The order of the points is the course of the wire: from the tongue side over the row, along
    // the cheek side and back again. Both ends lie half a millimetre off the tongue side, close to
    // the line Plate starts from, so they run into the acrylic.
    Wire(s,
         Smooth({Lingual(t, 0.5f) - t.along * (t.width * 0.5f), overFront, front, Buccal(t, 1.0f, 0.15f),
                 back, overBack, Lingual(t, 0.5f) + t.along * (t.width * 0.5f)},
                6),
         0.45f);
}

// A labial bow: a wire along the front teeth with a U-loop at each canine, ends over the premolars.
void LabialBow(Studio& st, Shape& s, bool upper) {
    const std::string r = upper ? "1" : "4", l = upper ? "2" : "3";
    std::vector<V> k;
    const ToothAt r4 = Tooth(st, r + "4"), l4 = Tooth(st, l + "4");
    k.push_back(Lingual(r4, 0.5f));
    // The wire crosses from the tongue side to the lip side between the first premolar and the
    // canine, a tenth of the way from the tips towards the neck.
    k.push_back(Mid(r4.tip, Tooth(st, r + "3").tip) + (r4.neck - r4.tip) * 0.1f);
    const ToothAt r3 = Tooth(st, r + "3");
    // These three points form a U 4 mm wide: down at one side, past the neck onto the gum at
    // height -0.4, and back. `along` points towards the back teeth, so the right canine goes from
    // + to - and the left one, met on the way back, from - to +. Swapping the signs would cross
    // the loop.
    k.push_back(Buccal(r3, 1.2f, 0.05f) + r3.along * 2.0f);
    k.push_back(Buccal(r3, 1.2f, -0.4f));
    k.push_back(Buccal(r3, 1.2f, 0.05f) - r3.along * 2.0f);
    for (const char* p : {"2", "1"})
        k.push_back(Buccal(Tooth(st, r + p), 0.9f, 0.55f));
    for (const char* p : {"1", "2"})
        k.push_back(Buccal(Tooth(st, l + p), 0.9f, 0.55f));
    const ToothAt l3 = Tooth(st, l + "3");
    k.push_back(Buccal(l3, 1.2f, 0.05f) - l3.along * 2.0f);
    k.push_back(Buccal(l3, 1.2f, -0.4f));
    k.push_back(Buccal(l3, 1.2f, 0.05f) + l3.along * 2.0f);
    k.push_back(Mid(l4.tip, Tooth(st, l + "3").tip) + (l4.neck - l4.tip) * 0.1f);
    k.push_back(Lingual(l4, 0.5f));
    Wire(s, Smooth(k, 6), 0.45f);
}

// An expansion screw in the middle of the palate (or behind the lower front teeth).
void Screw(Shape& s, V at, V across, V up) {
    across = glm::normalize(across);
    up = glm::normalize(up);
    // depth is at right angles to both inputs, but across and up are not made perpendicular to
    // each other here. Callers have to pass them so, otherwise the box comes out skewed.
    const V depth = glm::cross(across, up);
    s.Box(s.Slot(c::kMetal), at, across * 5.0f, up * 2.0f, depth * 4.0f);
    // The dark core is moved 0.4 mm against up, so it looks out of the underside of the metal
    // block. That is the side seen when the upper arch is shown from below.
    s.Box(s.Slot(c::kDarkMetal), at - up * 0.4f, across * 1.2f, up * 2.0f, depth * 1.2f);
    s.Cylinder(s.Slot(c::kDarkMetal), at - across * 5.0f, at + across * 5.0f, 0.8f, 0.8f, 8);
}

// Hands the tooth's renderers see-through copies of their materials for this picture.
void SeeThrough(Studio& st, const std::string& fdi, float alpha) {
    // This looks the tooth up by its bare number, while ShiftTooth builds a path with the jaw's
    // group. If nothing is found the tooth simply stays solid.
    auto* go = engine::GameObject::Find(fdi);
    if (!go) return;
    for (auto* r : go->GetComponentsInChildren<engine::MeshRenderer>()) {
        const auto before = r->sharedMaterials();
        std::vector<std::shared_ptr<engine::Material>> copies;
        for (const auto& m : before) {
            // The materials are copied first because they may be shared: changing the alpha on the
            // original would turn other objects with the same material see-through as well.
            auto copy = engine::Material::Copy(*m);
            copy->shader = engine::Shader::Find("Transparent/Diffuse");
            copy->color.a = alpha;
            copies.push_back(copy);
        }
        r->SetMaterials(copies);
        // The original list is held by value in the callback and put back when the studio is
        // cleared, so the next picture starts with a solid tooth. The renderer is kept as a plain
        // pointer and has to live until then.
        st.OnClear([r, before] { r->SetSharedMaterials(before); });
    }
}

std::vector<Composition> Build() {
    std::vector<Composition> out;
    // The stages are stored here and called long after Build has returned. A lambda that needs
    // something from its surroundings must therefore capture it by value; a reference to a local
    // of Build would dangle by then.
    auto add = [&](std::string key, std::string findings, Stage stage, std::string shows) {
        out.push_back({std::move(key), std::move(findings), std::move(stage), std::move(shows)});
    };

    // ---- Oral hygiene aids ----
    add(
        "t153Zahnhoelzer", kFront,
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "12"), b = Tooth(st, "13");
            const V gap = Mid(a.neck, b.neck) + (a.tip - a.neck) * 0.25f;
            // The tip lies 2 mm on the tongue side of the gap and the stick points inwards, so it
            // passes right through the space while its body stays in front of the teeth. The
            // second stick has fixed coordinates in the upper jaw's frame and does not follow a
            // tooth.
            WoodStick(s, gap - a.outward * 2.0f, -a.outward * 1.0f + V(0.25f, 0.1f, 0));
            WoodStick(s, V(-14, -20, 45), V(-0.3f, 0.05f, -0.2f) * -1.0f, 55);
            s.Place(st, "Toothpicks", UpperFrame(st));
        },
        "two wooden toothpicks, one pushed into the gap between the upper right incisor and canine at the "
        "gum");
    add(
        "t154Interdentalbuerstchen", kFront,
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "11"), b = Tooth(st, "12");
            const V gap = Mid(a.neck, b.neck) + (a.tip - a.neck) * 0.2f;
            // The tip is pushed 2.5 mm past the gap, so part of the 10 mm of bristles lies behind
            // the teeth and the rest in front. The handle turns downwards, out of the way of the
            // view on the gap.
            InterdentalBrush(s, gap - a.outward * 2.5f, -a.outward, a.outward * 0.3f + V(0.6f, -1, 0));
            InterdentalBrush(s, V(4, -6, 44), V(1, 0.15f, 0.1f), V(0.3f, -1, 0.2f), c::kHandleBlue);
            s.Place(st, "InterdentalBrushes", UpperFrame(st));
        },
        "two interdental brushes (wire, bottle-brush bristles, handle), one pushed between the upper "
        "incisors at the "
        "gum");
    add(
        "t155Zahnseidenhalter", "9|2||1|0||5|11||10|5|65|30|3e-1||",
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "11"), b = Tooth(st, "21");
            const V gap = Mid(a.tip, b.tip) + (a.neck - a.tip) * 0.55f;
            const V o = glm::normalize(a.outward + b.outward);
            const V p1 = gap + o * 4.0f - V(0, 6, 0), p2 = gap - o * 4.0f - V(0, 6, 0);
            const int body = s.Slot(c::kHandleBlue);
            // Both arms end at the point p1 + o * 8 + (0, -14, 0), and the handle starts there.
            // The three expressions have to agree or the Y falls apart.
            s.Tube(body, Smooth({p1, p1 + o * 4.0f + V(0, -8, 0), p1 + o * 8.0f + V(0, -14, 0)}, 6), 1.2f);
            s.Tube(body, Smooth({p2, p2 + o * 3.0f + V(0, -9, 0), p1 + o * 8.0f + V(0, -14, 0)}, 6), 1.2f);
            s.Tube(body, {p1 + o * 8.0f + V(0, -14, 0), p1 + o * 50.0f + V(0, -40, 0)}, 2.6f, 12);
            // p1 and p2 lie 4 mm in front of and behind the teeth and 6 mm lower than the gap, so
            // the floss goes up between the incisors and down again like a tent, as if pulled
            // against the gum.
            s.Tube(s.Slot(c::kFloss), {p1, gap, p2}, 0.3f, 6);
            s.Place(st, "FlossHolder", UpperFrame(st));
        },
        "front teeth from the right: a Y-shaped floss holder, its floss stretched between the two arms and "
        "drawn between the two upper central incisors");
    add(
        "t156Zahnseide", kFront,
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "11"), b = Tooth(st, "21");
            const V gap = Mid(a.tip, b.tip) + (a.neck - a.tip) * 0.7f;
            const V o = glm::normalize(a.outward + b.outward);
            // The floss goes in at x = -0.6 and comes out at x = 0.6, turning 3 mm behind the gap.
            // The small sideways step keeps the two strands apart, so that they read as a loop and
            // not as one line.
            s.Tube(s.Slot(c::kFloss),
                   Smooth({gap + o * 30.0f + V(-22, -18, 0), gap + o * 4.0f + V(-3, -1, 0),
                           gap + V(-0.6f, 0, 0), gap - o * 3.0f, gap + V(0.6f, 0, 0),
                           gap + o * 4.0f + V(3, -1, 0), gap + o * 30.0f + V(22, -18, 0)},
                          8),
                   0.35f, 6);
            s.Place(st, "Floss", UpperFrame(st));
        },
        "dental floss led down between the upper central incisors and wrapped round the tooth, both ends out "
        "of the "
        "mouth");
    add(
        "t157Superfloss", kFrontWide,
        [](Studio& st) {
            Shape s;
            const V a(-24, -9, 40), b(24, -10, 42);
            // The three pieces share the end points a and b, which is what makes them look like
            // one length of floss. They lie in the frame of the whole jaw because they hang in
            // front of both arches.
            s.Tube(s.Slot(c::kBristle), Smooth({a + V(-25, 6, 0), a + V(-10, 1, 0), a}, 6), 0.7f);
            s.Tube(
                s.Slot({0.7f, 0.85f, 1.0f}), Smooth({a, V(-9, -13, 42), V(9, -13, 42), b}, 8),
                [](float t) { return 1.2f + 1.0f * std::sin(t * 3.14f); }, 12);
            s.Tube(s.Slot(c::kFloss), Smooth({b, b + V(12, 3, 0), b + V(26, 8, 0)}, 6), 0.35f);
            s.Place(st, "Superfloss", JawFrame(st));
        },
        "a length of superfloss in front of the teeth: stiff threader end, thick spongy middle, plain floss "
        "end");
    add(
        "t158Superfloss",
        "9|2||1|0||5|45||10|10|65|24|3e-1||21|44||14|44|0|3|0|-1|-1|-1||14|44|0|4|9|-1|-1|-1||21|45||14|45|0|"
        "1|0|"
        "-1|-1|-1||14|45|0|6|9|-1|-1|-1||21|46||14|46|0|3|0|-1|-1|-1||14|46|0|4|9|-1|-1|-1||0|44|46|2|9|-1|-"
        "1|-1||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "45");
            // Threaded through the space between the replacement tooth's base and the ridge, from the cheek
            // side to the tongue side.
            const V under = t.neck + (t.tip - t.neck) * 0.15f;
            s.Tube(
                s.Slot(c::kBristle),
                Smooth({under + t.outward * 30.0f + V(0, -5, 0), under + t.outward * 14.0f + V(0, -4, 0)}, 4),
                0.45f, 8);
            // The spongy part begins where the stiff end stops, 14 mm out on the cheek side, and
            // hands over to the plain floss 12 mm in on the tongue side. Its radius swells from
            // 0.7 to 1.6 midway, so it fills the space under the tooth.
            s.Tube(
                s.Slot({0.7f, 0.85f, 1.0f}),
                Smooth({under + t.outward * 14.0f + V(0, -4, 0), under + t.outward * 5.0f, under,
                        under - t.outward * 6.0f, under - t.outward * 12.0f + V(0, 1, 0)},
                       8),
                [](float t) { return 0.7f + 0.9f * std::sin(t * 3.14f); }, 10);
            s.Tube(s.Slot(c::kFloss),
                   Smooth({under - t.outward * 12.0f + V(0, 1, 0), under - t.outward * 16.0f + V(0, 1, 0),
                           under + t.along * 8.0f - t.outward * 18.0f},
                          6),
                   0.3f, 6);
            s.Place(st, "Superfloss", LowerFrame(st));
        },
        "a gold bridge on the lower right premolars and molar from the cheek side: superfloss, its stiff end "
        "first, threaded under the replacement tooth just above the gum");
    add(
        "t159Interdentalbuerstchen", kRightSide,
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "16"), b = Tooth(st, "15");
            const V gap = Mid(a.neck, b.neck) + (a.tip - a.neck) * 0.2f;
            InterdentalBrush(s, gap - a.outward * 3.0f, -a.outward, a.outward * 0.2f + V(0, -1, 0.4f));
            s.Place(st, "InterdentalBrush", UpperFrame(st));
        },
        "an angled interdental brush pushed between the upper right first molar and second premolar from the "
        "cheek");
    add(
        "t352Interdentalbuerstchen", "9|2||1|0||5|41||10|10|0|23|2e-1||",
        [](Studio& st) {
            Shape s;
            const ToothAt a = Tooth(st, "41"), b = Tooth(st, "42");
            const V gap = Mid(a.neck, b.neck) + (a.tip - a.neck) * 0.15f;
            InterdentalBrush(s, gap - a.outward * 2.5f, -a.outward, V(0.2f, -0.2f, 1));
            // The arrows get a Shape of their own and so become a separate object beside the
            // brush. The first runs from 30 to 18 mm in front of the gap, inwards, and the second
            // from 14 to 26 mm, outwards.
            Shape arrow;
            arrow.Arrow(arrow.Slot(c::kArrow), gap + a.outward * 30.0f + V(-8, -8, 0),
                        gap + a.outward * 30.0f + V(-8, -8, 0) - a.outward * 12.0f, V(0, 1, 0), 2.5f);
            arrow.Arrow(arrow.Slot(c::kArrow), gap + a.outward * 14.0f + V(8, -8, 0),
                        gap + a.outward * 14.0f + V(8, -8, 0) + a.outward * 12.0f, V(0, 1, 0), 2.5f);
            s.Place(st, "InterdentalBrush", LowerFrame(st));
            arrow.Place(st, "Arrows", LowerFrame(st));
        },
        "an interdental brush held straight, pushed between the lower incisors at the gum; red arrows: in "
        "and out");
    add(
        "t248Zahnbuerste", kFrontWide,
        [](Studio& st) {
            Shape s;
            // Held in front of the lower front teeth, tufts up, so that head, tufts and handle show.
            const ToothAt t = Tooth(st, "41");
            // The head is placed 22 mm to one side because the handle runs the other way for about
            // 163 mm from `at` (10 + 38 + 115). That keeps head, neck and the start of the handle
            // in front of the teeth.
            Toothbrush(s, t.tip + t.outward * 24.0f + V(-22, 9, 0), V(0, 1, 0.3f), V(1, -0.05f, 0.1f));
            s.Place(st, "Toothbrush", LowerFrame(st));
        },
        "a toothbrush with a short rounded head, rounded tufts and a straight handle, held in front of the "
        "front teeth");
    add(
        "t161AussenseiteFrontzaehne", kFront,
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "11");
            const V to = glm::normalize(-t.outward * 0.75f + V(0, 0.55f, 0));
            Toothbrush(s, Buccal(t, 0.0f, 0.25f) + V(-3, 0, 0), to, V(1, -0.15f, 0.3f));
            Shape a;
            const V p = Buccal(t, 14.0f, 0.2f) + V(-8, 0, 0);
            // In the upper jaw the gum lies towards +y and the biting edge towards -y, so an arrow
            // from +4 to -10 shows the stroke from the gum down to the edge. For a lower tooth the
            // signs would have to be swapped.
            a.Arrow(a.Slot(c::kArrow), p + V(0, 4, 0), p + V(0, -10, 0), t.outward, 3);
            s.Place(st, "Toothbrush", UpperFrame(st));
            a.Place(st, "Arrow", UpperFrame(st));
        },
        "toothbrush on the outer face of the upper front teeth, bristles at 45 degrees to the gum; arrow: "
        "from the "
        "gum to the biting edge");
    add(
        "t162AussenseiteBackenzaehne", kRightSide,
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "15");
            const V to = glm::normalize(-t.outward * 0.75f + V(0, 0.55f, 0));
            Toothbrush(s, Buccal(t, 0.0f, 0.3f), to, -t.along * 1.0f + t.outward * 0.3f);
            Shape a;
            const V p = Buccal(t, 16.0f, 0.3f) + t.along * 6.0f;
            a.Arrow(a.Slot(c::kArrow), p + V(0, 5, 0), p + V(0, -9, 0), t.outward, 3);
            s.Place(st, "Toothbrush", UpperFrame(st));
            a.Place(st, "Arrow", UpperFrame(st));
        },
        "toothbrush on the cheek side of the upper right back teeth, tilted towards the gum; arrow: gum to "
        "tooth");
    add(
        "t163InnenseiteFrontzaehne", "9|3||1|0||5|PictureLowerArch||10|75|0|30|0||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "41");
            // The bristles point outwards from the tongue side, so they press against the inner
            // faces. The handle goes up and back, which shows the brush upright to a camera
            // looking down on the arch.
            Toothbrush(s, Lingual(t, 0.0f) + V(-2, 2, 0) + t.outward * 0.5f, t.outward, V(0, 0.5f, -1));
            s.Place(st, "Toothbrush", LowerFrame(st));
        },
        "lower arch from above: toothbrush held upright behind the lower front teeth, brushing their inner "
        "faces");
    add(
        "t164InnenseiteBackenzaehne", "9|3||1|0||5|36||10|70|0|40|0||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "36");
            Toothbrush(s, Lingual(t, 0.0f) + V(0, 3, 0), glm::normalize(t.outward + V(0, -0.5f, 0)),
                       t.along * -1.0f + V(0, 0.3f, 0));
            s.Place(st, "Toothbrush", LowerFrame(st));
        },
        "lower arch from above: toothbrush along the tongue side of the lower left back teeth");
    add(
        "t165Kauflaechen", "9|3||1|0||5|36||10|70|0|40|0||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "36");
            Toothbrush(s, t.tip + V(0, 2.0f, 0), V(0, -1, 0), -t.along);
            Shape a;
            // The arrow floats 16 mm above the tooth because the bristles and the head take up the
            // first 14 mm or so: a gap of 2, then 11.6 to the middle of the head. Any lower and it
            // would be hidden in the brush.
            a.Arrow(a.Slot(c::kArrow), t.tip + V(0, 16, 0) + t.outward * 8.0f + t.along * 8.0f,
                    t.tip + V(0, 16, 0) + t.outward * 8.0f - t.along * 8.0f, V(0, 1, 0), 3);
            s.Place(st, "Toothbrush", LowerFrame(st));
            a.Place(st, "Arrow", LowerFrame(st));
        },
        "lower arch from above: toothbrush flat on the biting surfaces of the lower left molars; arrow: back "
        "and "
        "forth");

    // ---- Root canal treatment ----
    add(
        "t135ManuelleAufbereitung", kEndo,
        [](Studio& st) {
            // The file lies inside the root, so it can only be seen once the tooth has been made
            // see-through.
            SeeThrough(st, "46", 0.45f);
            Shape s;
            const ToothAt t = Tooth(st, "46");
            const V up = glm::normalize(t.tip - t.neck);
            // The file tip is set 13 mm below the neck and 1.5 mm to the side, into a root instead
            // of the middle of the tooth. With its 27 mm shaft the handle begins 14 mm above the
            // neck.
            EndoFile(s, t.neck - up * 13.0f + t.along * 1.5f, up, {0.95f, 0.85f, 0.1f});
            s.Place(st, "File", LowerFrame(st));
        },
        "lower right first molar see-through with its roots: a hand file (yellow handle) down the root "
        "canal");
    add(
        "t136MaschinelleAufbereitung", kEndo,
        [](Studio& st) {
            SeeThrough(st, "46", 0.45f);
            Shape s;
            const ToothAt t = Tooth(st, "46");
            const V up = glm::normalize(t.tip - t.neck);
            const V tip = t.neck - up * 13.0f + t.along * 1.5f;
            s.Tube(s.Slot(c::kMetal), Helix(tip, up, tip + t.along * 0.35f, 12, 1.7f, 160), 0.22f, 6);
            // The handpiece aims 20 mm above the file's tip. Its own bur covers the next 10 mm, so
            // the head starts 30 mm above the tip, which is 17 mm above the neck.
            Handpiece(s, tip + up * 20.0f, up);
            s.Place(st, "RotaryFile", LowerFrame(st));
        },
        "lower right first molar see-through: a rotary file in a contra-angle handpiece down the root canal");
    add(
        "t137DesinfektionUndSpuelung", "9|2||1|0||7|2|3e-1||5|46||10|10|60|30|6e-1||11|1||",
        [](Studio& st) {
            SeeThrough(st, "46", 0.45f);
            Shape s;
            const ToothAt t = Tooth(st, "46");
            const V up = glm::normalize(t.tip - t.neck);
            // The cannula reaches into the opened crown from above; the barrel leaves towards the front of
            // the mouth, above the teeth.
            Syringe(s, t.tip + up * 0.5f, glm::normalize(-up * 0.35f + t.along * 0.9f - t.outward * 0.15f),
                    {0.75f, 0.9f, 1.0f});
            // The liquid is drawn as a thin see-through tube from the tip of the crown down to 12
            // mm below the neck. It follows the same sideways lean of 1.5 mm as the files in the
            // two pictures before.
            s.Tube(s.Slot({0.55f, 0.8f, 1.0f, 0.6f}, true), {t.tip, t.neck - up * 12.0f + t.along * 1.5f},
                   0.7f, 8);
            s.Place(st, "Syringe", LowerFrame(st));
        },
        "lower right first molar see-through: a rinsing syringe at the crown, rinse filling the root canal");
    add(
        "t344Kofferdam", "9|3||1|0||5|36||10|60|180|34|0||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "36");
            // The sheet lies just below the crowns of the isolated teeth (35 to 37 stand through it) and
            // rises towards a U-shaped frame outside the mouth; a clamp holds it at 36.
            const V centre = t.neck + (t.tip - t.neck) * 0.25f;
            const int dam = s.Slot(c::kRubberDam);
            s.Sheet(dam, 30, 30, [&](float u, float v) {
                const float x = (u - 0.5f) * 44.0f, z = (v - 0.5f) * 40.0f;
                // r measures the distance from the centre in squares, not circles, and is 1 along
                // the whole edge of the 44 by 40 mm sheet. Inside 0.45 the sheet is flat round the
                // teeth; beyond it the lift grows with the square, so there is no crease, and
                // reaches 9 * 0.55 * 0.55 / 0.3, about 9.1 mm.
                const float r = std::max(std::fabs(x) / 22.0f, std::fabs(z) / 20.0f);
                const float lift = r < 0.45f ? 0.0f : 9.0f * (r - 0.45f) * (r - 0.45f) / 0.3f;
                return centre + t.along * x + t.outward * z + V(0, lift, 0);
            });
            // This is the lift formula of the sheet worked out for r = 1, so that the frame lies
            // on the raised edge. If the curve above changes, this has to change with it.
            const V cornerLift(0, 9.0f * 0.55f * 0.55f / 0.3f, 0);
            // Four corners joined by three sides make the U; the side towards the cheek stays open
            // because the path is not closed.
            Wire(s,
                 {centre - t.along * 22.0f + t.outward * 20.0f + cornerLift,
                  centre - t.along * 22.0f - t.outward * 20.0f + cornerLift,
                  centre + t.along * 22.0f - t.outward * 20.0f + cornerLift,
                  centre + t.along * 22.0f + t.outward * 20.0f + cornerLift},
                 1.2f, {0.3f, 0.3f, 0.35f});
            Band(s, t, 2.0f);
            const V w1 = t.neck + t.outward * (t.width * 0.5f + 3.0f) + V(0, 1, 0);
            const V w2 = t.neck - t.outward * (t.width * 0.5f + 3.0f) + V(0, 1, 0);
            s.Box(s.Slot(c::kMetal), w1, t.along * 3.0f, V(0, 0.6f, 0), t.outward * 2.0f);
            s.Box(s.Slot(c::kMetal), w2, t.along * 3.0f, V(0, 0.6f, 0), t.outward * 2.0f);
            Wire(s,
                 Arc(centre + t.along * 5.0f + V(0, 3, 0), t.outward * (t.width * 0.5f + 3.0f),
                     t.along * 6.0f, -90, 90),
                 0.7f);
            s.Place(st, "RubberDam", LowerFrame(st));
        },
        "lower left molars from above: a green rubber dam sheet with only the first molar through it, held "
        "by a "
        "metal clamp");

    // ---- Fillings, etching and curing ----
    const std::string k180 =
        "4|11|97|0|0|0|0|27|0|0|0|0|0|0|0|0|0|0|0|0|0|27|27|27|27|27|0|0|0|0|0|0|0|0|0|0|0|27|27|27|27|27|0|"
        "0|0|0|0|"
        "0|0|0|0|0|27|27|27|27|27|27|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
        "0|0|0|"
        "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
        "0|0|0|"
        "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|"
        "0|0|0|"
        "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0||";
    (void)k180;
    auto etch = [](const char* fdi, float corner) -> Stage {
        // fdi is captured as a bare pointer and read only when the picture is made, so callers
        // must pass string literals. The same goes for cure, and for shift further down.
        return [=](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, fdi);
            const V at = Buccal(t, 0.2f, 0.2f) + t.along * corner;
            Gel(s, at, t.outward, 2.6f);
            // With a size of 2.6 the gel rises 1.17 mm from its centre. The cannula ends at 1.5
            // mm, just above the drop, so it seems to be the source of the gel without being
            // buried in it.
            Syringe(s, at + t.outward * 1.5f, glm::normalize(V(1, 0.5f, -0.4f)));
            s.Place(st, "EtchingGel", UpperFrame(st));
        };
    };
    auto cure = [](const char* fdi) -> Stage {
        return [=](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, fdi);
            // The light comes from the side and slightly from below. A lamp placed straight along
            // the tooth's outward direction would hide the tooth from a camera in front.
            CuringLight(s, Buccal(t, 0.0f, 0.35f), glm::normalize(t.outward * 0.6f + V(-0.8f, -0.3f, 0)));
            s.Place(st, "CuringLight", UpperFrame(st));
        };
    };
    add("t179Aetzung", kFrontClose + "21|11||14|11|0|2|0|-1|-1|-1||", etch("11", 1.5f),
        "broken upper central incisor from the front: blue etching gel from a syringe on the broken corner");
    add("t181Aushaerten", kFrontClose + "21|11||14|11|0|2|0|-1|-1|-1||", cure("11"),
        "upper central incisor being built up: a curing light's bent guide over it, blue light on the tooth");
    add("t185Aetzung", kFrontClose, etch("11", 0.0f),
        "upper central incisor with an enamel defect: blue etching gel from a syringe on the defect");
    add("t187Aushaerten", kFrontClose, cure("11"),
        "upper central incisor with its new filling: curing light held over it, blue light on the tooth");
    add(
        "t204FissurenversiegelungSchritt2", kLowerMolar180,
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "36");
            // The sealant flows along the fissures: a thin milky line along the tooth and one across it.
            const int sealant = s.Slot({0.9f, 0.93f, 1.0f});
            // The lines lie 0.2 mm above the tooth's tip height with a radius of about 0.7, so
            // most of their thickness is above it while the lower part sinks in and no gap shows.
            const V on = t.tip + V(0, 0.2f, 0);
            s.Tube(sealant,
                   Smooth({on - t.along * 3.5f, on - t.along * 1.5f + t.outward * 0.3f,
                           on + t.along * 1.5f - t.outward * 0.3f, on + t.along * 3.5f},
                          6),
                   0.75f, 10);
            s.Tube(sealant, Smooth({on - t.outward * 2.8f, on, on + t.outward * 2.8f}, 6), 0.65f, 10);
            Syringe(s, t.tip + V(0, 2, 0) - t.along * 3.0f, glm::normalize(V(0, -1, 0) + t.along * 0.5f));
            s.Place(st, "Sealant", LowerFrame(st));
        },
        "lower left first molar from above: the sealant flowing from a syringe into the fissures");
    add(
        "t390DentinAdhaesivTechnik", kLowerMolar180 + "21|36||14|36|0|3|0|-1|-1|-1||",
        [](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "36");
            // The tip of the brush sits 1 mm below the height of the biting surface, inside the
            // prepared cavity; the stem then rises and leaves towards the cheek, where it does not
            // cover the tooth.
            const V at = t.tip + V(0, -1.0f, 0);
            s.Sphere(s.Slot({0.95f, 0.95f, 0.5f}), at, 1.3f);
            s.Tube(s.Slot({0.9f, 0.3f, 0.6f}),
                   Smooth({at, at + V(0, 8, 0) + t.outward * 2.0f, at + V(0, 20, 0) + t.outward * 25.0f}, 6),
                   0.6f);
            Gel(s, at + V(0, 0.2f, 0), V(0, 1, 0), 3.0f);
            s.Place(st, "Microbrush", LowerFrame(st));
        },
        "lower left first molar prepared, from above: a microbrush spreading bonding agent in the cavity");
    auto microdont = [](Stage extra) -> Stage {
        return [=](Studio& st) {
            // The tooth is made smaller before extra runs, so the stages below measure it after
            // the scaling and put cup and gel on the reduced crown.
            ScaleObject(st, "UpperTeeth/12", 0.6f);
            // An empty extra is allowed and means that the small tooth is the whole picture.
            // Calling an empty std::function would throw, hence the test.
            if (extra) extra(st);
        };
    };
    add("t398Mikrodens", kFront, microdont(nullptr),
        "upper front teeth: the right lateral incisor much smaller than its neighbours, with gaps beside it");
    add("t399MikrodensPraeparation", kFront, microdont([](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "12");
            // Cleaned with a rubber cup and paste: the tooth is not ground.
            Handpiece(s, Buccal(t, 0.3f, 0.5f), glm::normalize(t.outward * 0.8f + V(0.6f, -0.3f, 0)), true);
            s.Place(st, "Handpiece", UpperFrame(st));
        }),
        "the small upper lateral incisor being cleaned with a rubber polishing cup (no grinding)");
    add("t400MikrodensAetzung", kFront, microdont([](Studio& st) {
            Shape s;
            const ToothAt t = Tooth(st, "12");
            Gel(s, Buccal(t, 0.0f, 0.5f), t.outward, 2.6f);
            Syringe(s, Buccal(t, 1.5f, 0.5f), glm::normalize(V(-1, 0.5f, -0.4f)));
            s.Place(st, "EtchingGel", UpperFrame(st));
        }),
        "the small upper lateral incisor with blue etching gel from a syringe on its surface");

    // ---- Fixed orthodontic appliances ----
    const std::string bands = "14|16|0|43|10|-1|-1|-1||14|26|0|43|10|-1|-1|-1||";
    const std::string lowerBands = "14|36|0|43|10|-1|-1|-1||14|46|0|43|10|-1|-1|-1||";
    add(
        "t232GaumennahterweiterungGNE",
        kUpper180 + bands + "14|14|0|43|10|-1|-1|-1||14|24|0|43|10|-1|-1|-1||",
        [](Studio& st) {
            Shape s;
            const V screw(0, 12, 2);
            Screw(s, screw, V(1, 0, 0), V(0, 1, 0));
            for (const char* side : {"1", "2"}) {
                const ToothAt m = Tooth(st, std::string(side) + "6"), p = Tooth(st, std::string(side) + "4");
                // The bar runs close along the tongue side from the molar to the premolar. `along`
                // points backwards, so minus leads forward from the molar and plus leads back from
                // the premolar, and the two inner points lie between the teeth.
                Wire(s,
                     Smooth({Lingual(m, 0.2f), Lingual(m, 2.0f) - m.along * 5.0f,
                             Lingual(p, 2.0f) + p.along * 3.0f, Lingual(p, 0.2f)},
                            6),
                     0.7f);
                const V mid = Mid(Lingual(m, 2.0f), Lingual(p, 2.0f));
                Wire(
                    s,
                    Smooth({mid, Mid(mid, screw) + V(0, 4, 0), screw + V(mid.x > 0 ? 5.0f : -5.0f, 0, 0)}, 6),
                    0.9f);
            }
            s.Place(st, "ExpansionScrew", UpperFrame(st));
        },
        "upper arch from below: bands on premolars and first molars, heavy arms to an expansion screw in the "
        "middle of the palate");
    add(
        "t233Lingualbogen", kLower180 + lowerBands,
        [](Studio& st) {
            Shape s;
            std::vector<V> k;
            // The teeth are listed round the arch from molar to molar, since the wire follows the
            // order of the points. The added 4 mm lifts it from the necks towards the crowns,
            // where it is clear of the gum.
            for (const char* f : {"46", "45", "44", "43", "42", "41", "31", "32", "33", "34", "35", "36"})
                k.push_back(Lingual(Tooth(st, f), 1.2f) + V(0, 4.0f, 0));
            Wire(s, Smooth(k, 6), 0.55f);
            s.Place(st, "LingualArch", LowerFrame(st));
        },
        "lower arch from above: bands on both first molars and a wire along the tongue side of all teeth");
    add(
        "t246NanceHaltebogen", kUpper180 + bands,
        [](Studio& st) {
            Shape s;
            const V button(0, 13, 14);
            s.Ellipsoid(s.Slot(c::kAcrylicPink), button, V(7, 0, 0), V(0, 2.5f, 0), V(0, 0, 5));
            for (const char* f : {"16", "26"}) {
                const ToothAt m = Tooth(st, f);
                Wire(s,
                     Smooth({Lingual(m, 0.2f), Lingual(m, 3.0f) + V(0, 2, 0),
                             Mid(Lingual(m, 3.0f), button) + V(0, 5, 0),
                             button + V(m.neck.x > 0 ? 4.0f : -4.0f, -1, -2)},
                            6),
                     0.55f);
            }
            s.Place(st, "NanceArch", UpperFrame(st));
        },
        "upper arch from below: bands on both first molars joined by a wire to an acrylic button on the "
        "front "
        "palate");
    add(
        "t247QuadHelix", kUpper180 + bands,
        [](Studio& st) {
            Shape s;
            const ToothAt r = Tooth(st, "16"), l = Tooth(st, "26");
            std::vector<V> k;
            for (const char* f : {"13", "14", "15"})
                k.push_back(Lingual(Tooth(st, f), 0.6f) + V(0, 1, 0));
            std::vector<V> path = Smooth(k, 6);
            std::vector<V> all(path.rbegin(), path.rend());
            // Adds one small turn to the path itself, so the coils are part of one continuous
            // wire. The coils are added right back, right front, left front, left back; another
            // order would pull the wire across the palate between them.
            auto loop = [&](V c) {
                for (const V& p : Helix(c, V(0, 1, 0), c + V(0, 0, 2.5f), 1.0f, 0.6f, 20))
                    all.push_back(p);
            };
            const V hr = Lingual(r, 4.0f) + V(0, 2, -3), hl = Lingual(l, 4.0f) + V(0, 2, -3);
            all.push_back(Lingual(r, 0.3f));
            loop(hr);
            loop(V(hr.x * 0.45f, 8, 8));
            loop(V(hl.x * 0.45f, 8, 8));
            loop(hl);
            all.push_back(Lingual(l, 0.3f));
            for (const char* f : {"25", "24", "23"})
                all.push_back(Lingual(Tooth(st, f), 0.6f) + V(0, 1, 0));
            Wire(s, Smooth(all, 3), 0.6f);
            s.Place(st, "QuadHelix", UpperFrame(st));
        },
        "upper arch from below: bands on both first molars and a W-shaped palatal spring with four coils");
    add(
        "t274Palatinalbogen", kUpper180 + bands,
        [](Studio& st) {
            Shape s;
            const ToothAt r = Tooth(st, "16"), l = Tooth(st, "26");
            const V a = Lingual(r, 0.3f), b = Lingual(l, 0.3f);
            Wire(s,
                 Smooth({a, a * 0.6f + V(0, 6, 0), V(-3, 12, -2), V(-3, 13, 3), V(3, 13, 3), V(3, 12, -2),
                         b * 0.6f + V(0, 6, 0), b},
                        8),
                 0.6f);
            s.Place(st, "TranspalatalArch", UpperFrame(st));
        },
        "upper arch from below: a wire across the palate between the bands of the first molars, with a loop "
        "in the "
        "middle");
    add(
        "t416Pendulum", kUpper180 + bands + "14|14|0|39|10|-1|-1|-1||14|24|0|39|10|-1|-1|-1||",
        [](Studio& st) {
            Shape s;
            const V button(0, 13, 6);
            s.Ellipsoid(s.Slot(c::kAcrylicPink), button, V(12, 0, 0), V(0, 3, 0), V(0, 0, 10));
            for (const char* side : {"1", "2"}) {
                const ToothAt m = Tooth(st, std::string(side) + "6"), p = Tooth(st, std::string(side) + "4");
                // One loop body serves both sides: sx mirrors the points on the button to the side
                // of the tooth that was measured. Coils and rests start 9 and 8 mm from the
                // middle, inside the button's 12.
                const float sx = m.neck.x > 0 ? 1.0f : -1.0f;
                const V coil = button + V(sx * 9.0f, -1, -7);
                Wire(s, Helix(coil, V(0, 1, 0), coil + V(0, 0, 2.5f), 2.0f, 0.5f, 30), 0.5f);
                Wire(s, Smooth({coil, Mid(coil, Lingual(m, 1.0f)) + V(0, 2, 0), Lingual(m, 0.3f)}, 6), 0.5f);
                Wire(s, Smooth({button + V(sx * 8.0f, -1, 6), Lingual(p, 2.0f), p.tip}, 6), 0.5f);
            }
            s.Place(st, "Pendulum", UpperFrame(st));
        },
        "upper arch from below: acrylic button on the palate with coil springs swinging the first molars "
        "back, "
        "rests on the premolars");
    add(
        "t418LueckenhalterFestsitzend",
        "9|3||1|0||5|45||10|70|180|30|0||21|45||14|45|0|1|0|-1|-1|-1||14|46|0|43|10|-1|-1|-1||",
        [](Studio& st) {
            Shape s;
            const ToothAt m = Tooth(st, "46"), p = Tooth(st, "44");
            // The loop starts on the cheek side of the molar, runs forward across the gap, touches
            // the back of the tooth in front and returns on the tongue side. It is left open at
            // the molar, where the band closes it.
            Wire(s,
                 Smooth({Buccal(m, 0.3f, 0.3f) - m.along * 2.0f, Buccal(m, 0.8f, 0.3f) - m.along * 8.0f,
                         Buccal(p, 0.6f, 0.3f) + p.along * 4.0f,
                         p.neck + p.along * (p.width * 0.5f + 0.4f) + V(0, 2, 0),
                         Lingual(p, 0.6f) + p.along * 4.0f, Lingual(m, 0.8f) - m.along * 8.0f,
                         Lingual(m, 0.3f) - m.along * 2.0f},
                        6),
                 0.55f);
            s.Place(st, "BandAndLoop", LowerFrame(st));
        },
        "lower right back teeth from above, the second premolar missing: a band on the molar with a wire "
        "loop "
        "holding the gap");
    add(
        "t245ElastoFinisherPositioner", kFrontWide,
        [](Studio& st) {
            Shape s;
            const int slot = s.Slot({0.55f, 0.75f, 0.95f, 0.55f}, true);
            for (bool upper : {true, false}) {
                std::vector<V> k;
                for (const auto& f : Arch(upper))
                    k.push_back(Tooth(st, f).tip + Tooth(st, f).outward * 1.5f);
                k = Smooth(k, 4);
                const float sign = upper ? 1.0f : -1.0f;
                // The upper and the lower sheet start near the tips of the teeth and extend 14 mm
                // away from each other, so that together they cover both rows. The sine lets them
                // bulge from 2 mm at the edges to 4 mm in the middle.
                s.Sheet(slot, static_cast<int>(k.size()) - 1, 4, [&](float u, float v) {
                    const float f = u * static_cast<float>(k.size() - 1);
                    const size_t i = std::min(k.size() - 2, static_cast<size_t>(f));
                    const V p = k[i] + (k[i + 1] - k[i]) * (f - static_cast<float>(i));
                    // This local `out` hides the table of the same name in Build. It points away
                    // from x = 0, z = 5 in the horizontal plane and cannot be normalised for a
                    // point exactly there.
                    V out = V(p.x, 0, p.z - 5);
                    out = glm::normalize(out);
                    return p + out * (2.0f + 2.0f * std::sin(v * 3.14f)) + V(0, sign * 14.0f * v, 0);
                });
            }
            s.Place(st, "Positioner", JawFrame(st));
        },
        "both arches from the front, closed into a clear blue elastic positioner that covers all teeth");

    // ---- Removable plates ----
    auto plate = [](bool upper, std::vector<std::string> clasps, bool bow,
                    std::function<void(Studio&, Shape&)> extra) -> Stage {
        return [=](Studio& st) {
            Shape s;
            Plate(st, s, upper);
            for (const auto& f : clasps)
                Clasp(st, s, f);
            if (bow) LabialBow(st, s, upper);
            // extra runs after plate, clasps and bow have been measured and before anything is
            // placed. What it adds to s becomes part of the same object; a tooth it moves no
            // longer changes the parts drawn before it.
            if (extra) extra(st, s);
            s.Place(st, upper ? "UpperPlate" : "LowerPlate", upper ? UpperFrame(st) : LowerFrame(st));
        };
    };
    add("t412KFOPlatte", kUpper180, plate(true, {"16", "26"}, true, nullptr),
        "upper arch from below: a pink acrylic plate on the palate with clasps on the first molars and a "
        "labial "
        "bow");
    add("t413KFOPlatte", kLower180, plate(false, {"36", "46"}, true, nullptr),
        "lower arch from above: a pink acrylic plate along the tongue side, clasps on the first molars and a "
        "labial bow");
    add("t414KFOPlatte", kUpper180,
        plate(true, {"16", "26"}, true,
              [](Studio&, Shape& s) { Screw(s, V(0, 13.5f, 4), V(1, 0, 0), V(0, 1, 0)); }),
        "upper arch from below: a split palatal plate with an expansion screw in the middle, clasps and "
        "labial "
        "bow");
    add("t420KFOPlatteDiastema", "9|3||1|0||5|11||10|90|0|26|0||",
        plate(true, {"16", "26"}, true,
              [](Studio& st, Shape& s) {
                  // The gap: both central incisors moved 1.6 mm away from the midline.
                  ShiftTooth(st, "11", V(1.6f, 0, 0));
                  ShiftTooth(st, "21", V(-1.6f, 0, 0));
                  for (const char* f : {"11", "21"}) {
                      const ToothAt t = Tooth(st, f);
                      const V a = Lingual(t, 3.0f) + V(0, 3, -3);
                      Wire(s,
                           Smooth({a, Lingual(t, 0.4f) - t.along * 1.5f, Lingual(t, 0.2f) - t.along * 3.0f},
                                  6),
                           0.4f);
                  }
              }),
        "upper arch from below, a gap between the central incisors: plate with springs pushing them "
        "together");
    add("t423KFOPlatteKreuzbiss", kUpper180,
        plate(true, {"16", "26"}, false,
              [](Studio& st, Shape& s) {
                  Screw(s, V(0, 13.5f, 4), V(1, 0, 0), V(0, 1, 0));
                  // Bite blocks: acrylic caps lying on the biting surfaces of the premolars.
                  for (const char* f : {"14", "15", "24", "25"}) {
                      const ToothAt t = Tooth(st, f);
                      // In the upper jaw the tips point downwards, so the cap is centred 0.4 mm
                      // below the biting surface. It is wide across the tooth and only 1.3 mm high
                      // either way, which leaves a thin layer to bite on.
                      s.Ellipsoid(s.Slot(c::kAcrylicPink), t.tip + V(0, -0.4f, 0) - t.outward * 0.5f,
                                  t.along * (t.width * 0.5f), V(0, 1.3f, 0), t.outward * 3.6f);
                  }
              }),
        "upper arch from below: plate with an expansion screw and bite blocks over the premolars to free a "
        "crossbite");
    add("t349LueckenhalterHerausnehmbar",
        kUpper180 + "21|15||14|15|0|1|0|-1|-1|-1||21|25||14|25|0|1|0|-1|-1|-1||",
        plate(true, {"16", "26"}, true, nullptr),
        "upper arch from below, both second premolars missing: a removable plate with clasps keeps the gaps "
        "open");
    add("t410LueckenhalterHerausnehmbar", kUpper180 + "21|12||14|12|0|12|18|-1|-1|-1||",
        plate(true, {"16", "26"}, false,
              [](Studio& st, Shape& s) {
                  // The false tooth (the scene's replacement tooth in resin) is carried by a saddle of the
                  // plate on its palatal side.
                  const ToothAt t = Tooth(st, "12");
                  s.Ellipsoid(s.Slot(c::kAcrylicPink), Lingual(t, 1.0f) + V(0, 2.5f, 0), t.along * 4.5f,
                              V(0, 2.0f, 0), t.outward * 2.5f);
              }),
        "upper arch from below, the right lateral incisor missing: a plate with clasps carrying a "
        "tooth-coloured false tooth in the gap");

    // Double plates and activators: both jaws from the side, a little open.
    auto bothPlates = [](std::function<void(Studio&, Shape&, Shape&)> extra) -> Stage {
        return [=](Studio& st) {
            // The plates are kept in two Shapes because they belong to different jaws: placed in
            // its own frame, each stays with its jaw when the mouth is open.
            Shape up, lo;
            Plate(st, up, true);
            Plate(st, lo, false);
            Clasp(st, up, "16");
            Clasp(st, up, "26");
            Clasp(st, lo, "36");
            Clasp(st, lo, "46");
            if (extra) extra(st, up, lo);
            up.Place(st, "UpperPlate", UpperFrame(st));
            lo.Place(st, "LowerPlate", LowerFrame(st));
        };
    };
    const std::string sideOpen = "9|2||1|0||5|Default||10|10|60|32|3e-1||";
    add("t407VorschubDoppelplatteMitFrontalemFuehrungsstab", sideOpen,
        bothPlates([](Studio& st, Shape& up, Shape&) {
            const ToothAt t = Tooth(st, "11");
            // The pin is added to the upper part, so it keeps to the upper jaw. It starts 2 mm
            // above the neck and leads down to 14 mm below it while moving from 4 to 8 mm behind
            // the tooth.
            Wire(up,
                 Smooth({Lingual(t, 4.0f) + V(0, 2, 0), Lingual(t, 6.0f) + V(0, -6, 0),
                         Lingual(t, 8.0f) + V(0, -14, -2)},
                        6),
                 1.0f);
        }),
        "denture from the right, mouth a little open: upper and lower plates, a guide pin from the upper "
        "plate "
        "behind the front teeth down to the lower plate");
    add("t408VorschubDoppelplatteMitSeitlichemFuehrungssporn", sideOpen,
        bothPlates([](Studio& st, Shape& up, Shape&) {
            for (const char* f : {"14", "24"}) {
                const ToothAt t = Tooth(st, f);
                // The spur starts on the tongue side, crosses over the biting surface and hangs
                // down on the cheek side to 9 mm below the tip, where it lies outside the lower
                // teeth and can be seen from the side.
                Wire(up,
                     Smooth({Lingual(t, 1.0f) + V(0, 1, 0), t.tip + t.outward * 4.5f + V(0, -1, 0),
                             t.tip + t.outward * 5.0f + V(0, -9, 2)},
                            5),
                     0.7f);
            }
        }),
        "denture from the right, a little open: upper and lower plates with side spurs at the premolars "
        "guiding "
        "the lower jaw forward");
    auto activator = [](std::function<void(Studio&, Shape&)> extra) -> Stage {
        return [=](Studio& st) {
            Shape up, lo, block;
            Plate(st, up, true);
            Plate(st, lo, false);
            LabialBow(st, up, true);
            // The bite block between the back teeth joins the two halves.
            for (const char* f : {"14", "15", "16", "24", "25", "26"}) {
                const ToothAt u = Tooth(st, f);
                // The boxes hang from the tips of the upper back teeth into the space between the
                // arches. At 0.55 of the width either way they reach a little past their teeth, so
                // that neighbours run into one block.
                block.Box(block.Slot(c::kAcrylicPink), u.tip + V(0, -2.5f, 0) - u.outward * 1.0f,
                          u.along * (u.width * 0.55f), V(0, 2.6f, 0), u.outward * 4.0f);
            }
            // extra receives the block and not the plates, so wires added there are placed with it
            // in the upper jaw's frame. Moves of a jaw or tooth made here take effect before the
            // three parts are placed.
            if (extra) extra(st, block);
            up.Place(st, "UpperPart", UpperFrame(st));
            lo.Place(st, "LowerPart", LowerFrame(st));
            block.Place(st, "BiteBlock", UpperFrame(st));
        };
    };
    // The forced bite from the front: the lower jaw pushed to one side, the activator between the arches.
    add("t402AktivatorZwangsbiss", "9|2||1|0||5|Default||10|5|0|36|3e-1||",
        activator([](Studio& st, Shape&) { ShiftObject(st, "LowerGum", V(-2.5f, 0, 0)); }),
        "both arches from the front, a little open: the lower jaw pushed to one side (forced bite); acrylic "
        "between the back teeth and the labial bow of the activator");
    // The open bite from the front and a little to the right: the back teeth meet on the block, the front
    // teeth stand apart.
    add("t405AktivatorOffenerBiss", "9|2||1|0||5|Default||10|0|20|34|5e-2||",
        activator([](Studio& st, Shape&) {
            // Upper incisors go up by 2.2 mm and lower ones down by 2.2, which opens 4.4 mm
            // between them. The back teeth are left in place, so the bite stays closed there.
            for (const char* f : {"11", "21", "12", "22"})
                ShiftTooth(st, f, V(0, 2.2f, 0));
            for (const char* f : {"41", "31", "42", "32"})
                ShiftTooth(st, f, V(0, -2.2f, 0));
        }),
        "front teeth from the front and a little to the right: the upper and lower incisors do not meet "
        "(open bite); the activator's block lies between the back teeth");
    add("t419AktivatorUnterkieferRuecklage", sideOpen,
        activator([](Studio& st, Shape&) { ShiftObject(st, "LowerGum", V(0, 0, -3)); }),
        "denture from the right, lower jaw set back: activator holding it forward, bite block and labial "
        "bow");
    // U-shaped bows on the cheek side of the premolars join the upper and the lower part.
    add("t421UBuegelaktivator", "9|2||1|0||5|Default||10|5|75|34|4e-1||", activator([](Studio& st, Shape& s) {
            for (const char* f : {"14", "24"}) {
                const ToothAt t = Tooth(st, f);
                const V a = t.tip + t.outward * 5.0f + V(0, 2, 0);
                Wire(s,
                     Smooth({a - t.along * 3.0f, a + t.outward * 1.5f - t.along * 1.0f,
                             a + V(0, -11, 0) + t.outward * 2.5f,
                             a + V(0, -13, 0) + t.outward * 2.0f + t.along * 4.0f,
                             a + V(0, -11, 0) + t.outward * 2.5f + t.along * 8.0f,
                             a + t.outward * 1.5f + t.along * 9.0f, a + t.along * 10.0f},
                            6),
                     0.9f);
            }
        }),
        "denture from the right, a little open: the two parts of the activator joined by U-shaped wire bows "
        "on the cheek side of the premolars");
    auto bionator = [](Studio& st) {
        Shape lo, up;
        Plate(st, lo, false);
        for (const char* f : {"14", "15", "24", "25"}) {
            const ToothAt u = Tooth(st, f);
            up.Box(up.Slot(c::kAcrylicPink), Lingual(u, 2.5f) + V(0, 1, 0), u.along * (u.width * 0.55f),
                   V(0, 3.5f, 0), u.outward * 2.5f);
        }
        const ToothAt r = Tooth(st, "14"), l = Tooth(st, "24");
        // The bow joins the two first premolars by way of the palate and swings 18 mm backwards at
        // the middle. The middle point takes its depth from the right tooth alone, so it relies on
        // both sides lying about equally far forward.
        Wire(up,
             Smooth({Lingual(r, 2.5f), V(r.neck.x * 0.6f, 12, r.neck.z - 12), V(0, 13, r.neck.z - 18),
                     V(l.neck.x * 0.6f, 12, l.neck.z - 12), Lingual(l, 2.5f)},
                    8),
             0.6f);
        LabialBow(st, up, true);
        // The first digit of the name picks the canine of the same side, "15" leading to "13" and
        // "25" to "23", so the cheek loop ends where the labial bow passes.
        for (const char* f : {"15", "25"}) {
            const ToothAt t = Tooth(st, f);
            Wire(up,
                 Smooth({t.tip + t.along * 3.0f, Buccal(t, 3.5f, 0.3f) + t.along * 2.0f,
                         Buccal(t, 3.5f, 0.3f) - t.along * 6.0f, Tooth(st, std::string(1, f[0]) + "3").tip},
                        6),
                 0.5f);
        }
        lo.Place(st, "BionatorLower", LowerFrame(st));
        up.Place(st, "BionatorUpper", UpperFrame(st));
    };
    add("t422Bionator", "9|3||1|0||5|Default||10|90|0|45|0||", bionator,
        "both arches folded open: bionator, slim acrylic along the lower teeth, palatal wire bow, labial bow "
        "with cheek loops");
    add("t424Bionator", sideOpen, bionator,
        "the bionator from the right: acrylic behind the teeth, wire bows in front and beside the premolars");
    add(
        "t365Funktionsregler", "9|2||1|0||5|Default||10|10|35|45|2e-1||",
        [](Studio& st) {
            Shape s;
            const int acr = s.Slot(c::kAcrylicPink);
            for (const char* side : {"1", "2"}) {
                const ToothAt u = Tooth(st, std::string(side) + "5");
                const V c = u.tip + u.outward * 6.0f;
                // The shield is a flat ellipsoid, 13 either way along the cheek and in height but
                // only 1.6 thick, and stands 6 mm outside the premolar so that it does not touch
                // the teeth.
                s.Ellipsoid(acr, c, u.along * 13.0f, V(0, 13, 0), u.outward * 1.6f);
            }
            const ToothAt l = Tooth(st, "41");
            const ToothAt l2 = Tooth(st, "31");
            // Only addresses are put in the list; l and l2 live on to the end of the stage and are
            // used again by the wires that link shields and pads.
            for (const auto* t : {&l, &l2})
                s.Ellipsoid(acr, t->neck + t->outward * 6.0f + V(0, -5, 0), t->along * 6.0f, V(0, 4, 0),
                            t->outward * 1.4f);
            const ToothAt r5 = Tooth(st, "15"), l5 = Tooth(st, "25");
            Wire(s,
                 Smooth({r5.tip + r5.outward * 6.0f + V(0, -6, 0), l.neck + l.outward * 6.0f + V(0, -5, 0)},
                        2),
                 0.6f);
            Wire(s,
                 Smooth({l5.tip + l5.outward * 6.0f + V(0, -6, 0), l2.neck + l2.outward * 6.0f + V(0, -5, 0)},
                        2),
                 0.6f);
            LabialBow(st, s, true);
            s.Place(st, "FunctionRegulator", UpperFrame(st));
        },
        "denture from front right: function regulator, acrylic shields in the cheeks beside the back teeth "
        "and "
        "pads in front of the lower incisors");
    add(
        "t368Gebissformer", sideOpen,
        [](Studio& st) {
            Shape up, lo;
            for (const char* side : {"1", "2"}) {
                const ToothAt a = Tooth(st, std::string(side) + "4"), b = Tooth(st, std::string(side) + "6");
                up.Box(up.Slot(c::kAcrylicPink), Mid(Lingual(a, 3.0f), Lingual(b, 3.0f)) + V(0, 2, 0),
                       a.along * 9.0f, V(0, 4, 0), a.outward * 1.5f);
                // The lower quadrant on the same side of the mouth is 4 for upper 1 and 3 for
                // upper 2, so "14" is paired with "44" and "24" with "34".
                const ToothAt la = Tooth(st, std::string(1, side[0] == '1' ? '4' : '3') + "4");
                lo.Box(lo.Slot(c::kAcrylicPink), Lingual(la, 3.0f) + V(0, -2, 0), la.along * 7.0f, V(0, 4, 0),
                       la.outward * 1.5f);
            }
            LabialBow(st, up, true);
            const ToothAt r = Tooth(st, "16"), l = Tooth(st, "26");
            Wire(up,
                 Smooth({Lingual(r, 3.0f), V(r.neck.x * 0.5f, 10, r.neck.z + 6), V(0, 11, r.neck.z + 8),
                         V(l.neck.x * 0.5f, 10, l.neck.z + 6), Lingual(l, 3.0f)},
                        8),
                 0.6f);
            up.Place(st, "BiteFormerUpper", UpperFrame(st));
            lo.Place(st, "BiteFormerLower", LowerFrame(st));
        },
        "denture from the right: bite former, a wire frame with small acrylic side parts and a labial bow");
    add(
        "t370SchiefeEbene", "9|3||1|0||5|PictureUpperArch||10|55|0|34|0||",
        [](Studio& st) {
            Shape s;
            Plate(st, s, true);
            // The ramp: from just behind the incisal edges of 12 to 22 it slopes back and up into the
            // palate, so that the lower incisors, biting on it, slide forward.
            std::vector<V> front, back;
            for (const char* f : {"13", "12", "11", "21", "22", "23"}) {
                const ToothAt t = Tooth(st, f);
                // The front edge is brought down from the neck to just about y = 0. For a neck at
                // y = 8 the shift is (-0.8 - 8.8) * 0.85 = -8.16, which leaves the edge at -0.16;
                // the factor of 0.85 keeps part of the differences between the teeth.
                front.push_back(Lingual(t, 0.8f) + V(0, -0.8f - (t.neck.y + 0.8f), 0) * 0.85f);
                back.push_back(Lingual(t, 9.0f) + V(0, 2.0f, 0));
            }
            front = Smooth(front, 6);
            back = Smooth(back, 6);
            const int acr = s.Slot(c::kAcrylicPink);
            // The ramp is a straight blend between the two lines, v = 0 at the teeth and v = 1 in
            // the palate. One index serves both, so front and back must have the same length; they
            // do, being built from the same six teeth with the same smoothing.
            s.Sheet(acr, static_cast<int>(front.size()) - 1, 4, [&](float u, float v) {
                const float f = u * static_cast<float>(front.size() - 1);
                const size_t i = std::min(front.size() - 2, static_cast<size_t>(f));
                const float w = f - static_cast<float>(i);
                const V a = front[i] + (front[i + 1] - front[i]) * w,
                        b = back[i] + (back[i + 1] - back[i]) * w;
                return a + (b - a) * v;
            });
            LabialBow(st, s, true);
            s.Place(st, "InclinedPlane", UpperFrame(st));
        },
        "upper arch from below and in front: a palatal plate whose acrylic ramp behind the upper incisors "
        "slopes back into the palate, so that the lower incisors slide forward on it");

    // ---- Headgear ----
    auto headgear = [](bool withActivator, bool elastic) -> Stage {
        return [=](Studio& st) {
            Shape s;
            const ToothAt r = Tooth(st, "16"), l = Tooth(st, "26");
            const int metal = s.Slot(c::kMetal);
            // Inner bow from the molar tubes round the front teeth; outer bow along the cheeks.
            const V front(0, -2, 40), fr(0, -2, 52);
            s.Tube(metal,
                   Smooth({Buccal(r, 1.5f, 0.4f), Buccal(Tooth(st, "13"), 4.0f, 0.4f), front,
                           Buccal(Tooth(st, "23"), 4.0f, 0.4f), Buccal(l, 1.5f, 0.4f)},
                          8),
                   0.7f, 8);
            // This short bar joins the bows: `front` is the middle point of the inner one and `fr`
            // that of the outer one, 12 mm further forward.
            s.Tube(metal, {front, fr}, 0.9f, 8);
            // The outer bow has fixed coordinates in the upper jaw's frame, as the cheeks are not
            // measured. Its ends at x = 62 and -62 are also the ends of the strap; move them in
            // both paths or the strap comes off its hooks.
            s.Tube(metal,
                   Smooth({V(62, -10, -45), V(62, -4, 0), V(40, -2, 40), fr, V(-40, -2, 40), V(-62, -4, 0),
                           V(-62, -10, -45)},
                          10),
                   0.9f, 8);
            // Neck strap from hook to hook round the back of the neck.
            s.Tube(s.Slot(c::kStrap),
                   Smooth({V(62, -10, -45), V(64, -30, -80), V(45, -50, -140), V(0, -58, -160),
                           V(-45, -50, -140), V(-64, -30, -80), V(-62, -10, -45)},
                          10),
                   4.0f, 12);
            if (withActivator) {
                // elastic only chooses the colour, pale blue instead of pink, and has no effect
                // unless withActivator is set. Both plates go into the same Shape as the bows, so
                // the appliance is placed as one object.
                Plate(st, s, true, elastic ? Color{0.55f, 0.75f, 0.95f} : c::kAcrylicPink);
                Plate(st, s, false, elastic ? Color{0.55f, 0.75f, 0.95f} : c::kAcrylicPink);
            }
            s.Place(st, "Headgear", UpperFrame(st));
        };
    };
    add("t260HeadgearKlassisch", kTransparentProfile + bands, headgear(false, false),
        "head in profile, see-through: headgear with inner bow to the upper first molars, outer bow and neck "
        "strap");
    // With an appliance in the mouth: the denture alone, so that the appliance can be seen.
    add("t261HeadgearUndAktivator", "9|2||1|0||5|Default||10|5|60|62|2e-1||", headgear(true, false),
        "denture from the right: headgear whose bow is fixed in an acrylic activator, with neck strap");
    add("t262HeadgearUndElastoAligner", "9|2||1|0||5|Default||10|5|30|62|2e-1||", headgear(true, true),
        "denture from the front and right: headgear combined with a blue elastic appliance over both rows "
        "of teeth");
    add("t273HeadgearProfilansicht", kHeadProfile + bands, headgear(false, false),
        "solid head in profile: the headgear's outer bow leaving the lips along the cheek to the neck strap");

    // ---- Jaw malpositions ----
    auto shift = [](const char* jaw, V offset) -> Stage {
        // Moves a whole jaw: +z is forward, y is up and x is to the side. Moving the lower jaw by
        // (0, 0, 6) puts it in front of the upper one, and the same offset on the upper jaw gives
        // the opposite bite.
        return [=](Studio& st) { ShiftObject(st, jaw, offset); };
    };
    add("t354ProgenieSeitenansicht", "9|2||1|0||5|Default||10|0|50|32|0||", shift("LowerGum", V(0, 0, 6)),
        "denture from the right: the lower jaw stands in front of the upper one, lower incisors ahead of the "
        "upper");
    add("t355Prognathie", "9|2||1|0||5|Default||10|0|50|32|0||", shift("UpperGum", V(0, 0, 6)),
        "denture from the right: the upper jaw far ahead of the lower one, a large step at the front teeth");
    // Raising the lower jaw by 3.5 mm closes the bite further than normal, and 2 mm back takes its
    // incisors behind the upper ones; without the step back the two rows would run into each
    // other.
    add("t356DeckbissSeitenansicht", "9|2||1|0||5|Default||10|0|50|32|0||", shift("LowerGum", V(0, 3.5f, -2)),
        "denture from the right: deep bite, the upper incisors hide the lower ones almost completely");
    add("t358Kreuzbiss", "9|2||1|0||5|Default||10|0|0|28|1e-1||", shift("LowerGum", V(-6, 0, 0.5f)),
        "both arches from the front: the lower arch shifted to one side, its back teeth outside the upper "
        "ones");
    add("t359ProgenieFrontansicht", "9|2||1|0||5|Default||10|0|0|27|5e-2||", shift("LowerGum", V(0, 2.5f, 5)),
        "both arches from the front: lower front teeth in front of the upper ones (reverse bite)");
    add("t361ProgenieFrontansicht", "9|2||1|0||5|Default||10|0|0|27|5e-2||",
        shift("LowerGum", V(-3.5f, 2.5f, 5)),
        "both arches from the front: lower jaw ahead and shifted to one side, a crossbite at the side teeth");
    return out;
}

} // namespace

const std::vector<Composition>& Compositions() {
    // The table is built on the first call and kept until the program ends; the language makes
    // sure this happens once, even with several threads. As nobody can change it afterwards,
    // references and pointers into it stay valid.
    static const std::vector<Composition> all = Build();
    return all;
}

const Composition* FindComposition(const std::string& key) {
    // The first match wins, so a second entry with the same key would never be found this way. The
    // pointer leads into the lasting table and must not be deleted; an unknown key gives nullptr,
    // which callers have to test for.
    for (const auto& c : Compositions())
        if (c.key == key) return &c;
    return nullptr;
}

const char* ThumbnailPicture(const std::string& galleryKey) {
    // Maps a gallery's key to the key of the picture that stands for it. Most of these pictures
    // are not in the table built above, so passing the result to FindComposition can well give
    // nullptr.
    static const std::map<std::string, const char*> kChoice = {
        {"6", "t173PlaqueStufe3"},                     // plaque and tartar at their clearest
        {"8", "t321EntstehungVonKariesStufe4"},        // the lesion, not the clean tooth
        {"13", "t145RezessionKlasse4"},                // the recession itself
        {"36", "t036MetallfreierZahnersatzEinsetzen"}, // the fitted denture, not the preparation
        {"33", "t041geteilteBrueckeSchritt2"},         // the attachment
        {"98", "t190InlayGold"},                       // an inlay, not the cavity
        {"100", "t194OnlayGold"},
        {"102", "t200TeilkroneGold"},
        {"108", "t209Veneer"},
        {"158", "t336StiftaufbauGold"},
        {"156", "t325Fuehrungsschablone"}, // the guide, not the starting gap
        {"161", "t158Superfloss"},
        {"16", "t180Eckenaufbau"},
        {"19", "t148KariesPhase2"}, // decay, not the healthy tooth
        {"95", "t186Aufbau"},
        {"103", "t204FissurenversiegelungSchritt2"},
    };
    const auto it = kChoice.find(galleryKey);
    // nullptr means that no picture was chosen for this gallery, and the caller has to decide for
    // itself. Keys are compared as text, so "6" matches but "06" does not. The pointers lead to
    // string literals and stay valid.
    return it == kChoice.end() ? nullptr : it->second;
}

} // namespace picgen
