// The head scene: teeth with all their state objects, gums, connections, prostheses, heads, cameras.
//
// Hierarchy (jaw space = the frame of Ivories, see Teeth.h):
//   Ivories (turned 180 degrees about Y: the patient faces the camera at -Z)
//     UpperGum (pivot behind the last molars; +90 about X, -90 in the folded view)
//       UpperGum_ (gum mesh, morph channels zfo_11 .. zfo_28), connectors, bars, plates, ...
//       UpperTeeth (+90 about X: its +Y points to the biting plane) / 11 .. 28 / state objects
//     LowerGum (pivot at the jaw joint; the clip MouthOpen turns it 0 -> 30 about X)
//       LowerGum_, Tongue, connectors, ...
//       LowerTeeth (+90 about X: its +Z points to the biting plane) / 31 .. 48 / state objects
//     Rotation180 (the folded view's centre)
//   CameraTarget, man_head, woman_head / Hair, MainCamera / SecondCam, warten
#include "SceneGen.h"

#include "Suffixes.h"
#include "Teeth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace assetgen {

namespace {

// Cubic ramp from 0 at e0 to 1 at e1 with level ends. The edges may be given in falling order,
// which turns the ramp round: Smooth(0.96, 0.8, r) is 1 up to r = 0.8 and 0 from 0.96 on. They
// must differ, since their distance is the divisor.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Rest poses of the two gum pivots in jaw space and of the tooth rows within their gum. For the
// upper jaw the two quarter turns about X add up to a half turn, which makes the row's +Y point
// down to the biting plane.
const Pose kUpperGumInJaw{{0, 0, -30}, Euler({90, 0, 0})};
const Pose kLowerGumInJaw{{0, 25, -50}, Euler({0, 0, 0})};
const Pose kTeethInGum{{0, 0, 0}, Euler({90, 0, 0})};

// Z changes sign because glTF is right-handed while the poses here are left-handed. Use it for
// positions and directions; box sizes are lengths and must not pass through it.
ojson V3(vec3 v) {
    return {v.x, v.y, -v.z};
} // extras carry glTF-space vectors

// Gathers what the scene functions share: the writer, the statistics, the meshes made so far and
// each node's pose in jaw space. Nodes have to go in through Node(), because jawPose is indexed by
// node id and would otherwise fall out of step with the writer.
struct Builder {
    GlbWriter& w;
    SceneStats stats;
    std::map<std::string, int> meshCache;
    std::vector<Pose> jawPose; // pose of each node in jaw space (only meaningful below Ivories)

    // Adds a node and records its jaw-space pose as the parent's pose times the local one. The
    // parent must therefore exist already; -1 makes a root. Returns the id to pass as parent for
    // the children.
    int Node(const std::string& name, int parent, Pose local, int mesh = -1, ojson extras = ojson::object()) {
        GltfNode n;
        n.name = name;
        n.parent = parent;
        n.pose = local;
        n.mesh = mesh;
        n.extras = std::move(extras);
        int id = w.AddNode(std::move(n));
        jawPose.push_back(parent >= 0 ? jawPose[parent] * local : local);
        return id;
    }
    // A child whose frame is jaw space (its meshes are built in jaw space).
    int JawNode(const std::string& name, int parent, int mesh, ojson extras) {
        // Undoing the parent's jaw pose leaves the identity as this node's own, so vertices in jaw
        // space land where they were built and still move with the parent when the jaw opens.
        return Node(name, parent, jawPose[parent].Inverse(), mesh, std::move(extras));
    }
    // Returns the mesh stored under key, or builds it on first use. The key has to name everything
    // that changes the geometry, or two different parts would share the first one's shape. make
    // runs at once and is not kept, so callers may capture their locals by reference.
    int Mesh(const std::string& key, const std::function<MeshData()>& make) {
        auto it = meshCache.find(key);
        if (it != meshCache.end()) return it->second;
        MeshData m = make();
        m.name = key;
        int id = w.AddMesh(m);
        meshCache[key] = id;
        return id;
    }
};

// Extras of an object that is in the scene but not drawn until its renderer is switched on. The
// layer decides which of the cameras set up at the end can see it.
ojson Hidden(const char* layer = "Ivories") {
    return {{"layer", layer}, {"rendererEnabled", false}};
}
ojson Shown(const char* layer = "Ivories") {
    return {{"layer", layer}};
}

// ---------------------------------------------------------------- materials of the scene
void AddMaterials(GlbWriter& w) {
    auto tex = [&](const char* name, const char* shader, const char* texture, glm::vec4 c = {1, 1, 1, 1}) {
        ojson e = {{"shader", shader}, {"color", {c.x, c.y, c.z, c.w}}};
        if (texture) e["mainTexture"] = texture;
        w.AddMaterial(name, e, c);
    };
    tex("ToothDefault_DiffuseMap", "Diffuse", "Textures/ToothDefault_DiffuseMap");
    tex("BackTooth_DiffuseMap", "Diffuse", "Textures/BackTooth_DiffuseMap");
    tex("zahn", "Diffuse", "Textures/Misc/CeramicTooth", {0.97f, 0.95f, 0.9f, 1});
    tex("zahnhals", "Diffuse", "Textures/Misc/CeramicTooth", {0.9f, 0.86f, 0.78f, 1});
    tex("verblendung", "Diffuse", "Textures/Misc/CeramicTooth", {1, 0.99f, 0.96f, 1});
    // The gap objects are gum: the gum's texture under the gap colour.
    tex("gap", "Diffuse", "Textures/Gums_DiffuseMap", {0.85f, 0.85f, 0.85f, 1});
    tex("gap_unten", "Diffuse", "Textures/Gums_DiffuseMap_unten", {0.85f, 0.85f, 0.85f, 1});
    tex("metal", "Diffuse", "Textures/Misc/MetallTooth", {0.8f, 0.82f, 0.85f, 1});
    tex("titan", "Diffuse", "Textures/Misc/MetallTooth", {0.66f, 0.67f, 0.7f, 1});
    tex("gold", "Diffuse", "Textures/Misc/GoldTooth");
    tex("connector", "Diffuse", "Textures/Misc/MetallTooth", {0.86f, 0.87f, 0.9f, 1});
    tex("bracket", "Diffuse", "Textures/Misc/MetallTooth", {0.75f, 0.78f, 0.82f, 1});
    tex("wurzelkanal", "Diffuse", nullptr, {0.75f, 0.2f, 0.15f, 1});
    tex("wurzelfuellung", "Diffuse", nullptr, {0.95f, 0.7f, 0.25f, 1});
    tex("apical", "Diffuse", nullptr, {0.85f, 0.15f, 0.12f, 1});
    tex("marker", "Diffuse", nullptr, {0.15f, 0.45f, 1.0f, 1});
    tex("prothese_rosa", "Diffuse", "Textures/Misc/KunststoffRosa");
    tex("prothese_zahn", "Diffuse", "Textures/Misc/KunststoffTooth");
    tex("schiene", "Transparent/Diffuse", nullptr, {0.82f, 0.9f, 1.0f, 0.45f});
    tex("Gums_Upper", "Mobile/Diffuse", "Textures/Gums_DiffuseMap");
    tex("Gums_Lower", "Mobile/Diffuse", "Textures/Gums_DiffuseMap_unten");
    tex("_Skin_DiffuseMap", "Mobile/Diffuse", "Textures/Head/Man_DiffuseMap");
    tex("_SkinWoman_DiffuseMap", "Mobile/Diffuse", "Textures/Head/Woman_DiffuseMap");
    tex("_Tongue_DiffuseMap", "Mobile/Diffuse", "Textures/Head/Tongue_DiffuseMap");
    tex("_Throat_DiffuseMap", "Mobile/Diffuse", "Textures/Head/Throat_DiffuseMap");
    tex("Hair_DiffuseMap", "Mobile/Diffuse", "Textures/Head/Hair_DiffuseMap");
}

// ---------------------------------------------------------------- small parts in the content frame
MeshData One(const std::string& mat) {
    // The mesh has a single material, so the small parts below pass slot 0 to each Add call.
    MeshData m;
    m.SetSlots({mat});
    return m;
}

// Builds the body as a lathe around Y from (radius, height) pairs, starting at the tip, -length,
// and ending above y = 0. The first and last points have radius 0, which closes both ends.
MeshData Implant(bool screw, bool twoStage, float length, float radius) {
    MeshData m = One("titan");
    std::vector<vec2> prof;
    prof.push_back({0.0f, -length});
    // A screw gets two profile steps per 0.8 of length, one for the ridge and one for the groove:
    // length 11 gives 13 turns and 26 steps. The number is even, so the thread ends at y = 0 on a
    // groove. A cylinder needs only 4 steps.
    const int steps = screw ? static_cast<int>(length / 0.8f) * 2 : 4;
    for (int k = 0; k <= steps; ++k) {
        float y = -length + 0.6f + (length - 0.6f) * k / steps;
        float r = radius * (k == 0 ? 0.7f : 1.0f);
        // For a screw this replaces the narrowed first ring of the line above: odd steps take the
        // full radius, even ones 0.8 of it.
        if (screw) r = (k % 2) ? radius : radius * 0.8f;
        prof.push_back({r, y});
    }
    // The two-stage form ends just above the neck at 0.6, while the single-stage form widens into
    // a collar and ends at 2.2. The closing point after the branch has to repeat that same height,
    // or the top would become a cone.
    if (twoStage) {
        prof.push_back({radius * 0.9f, 0.2f});
        prof.push_back({radius * 0.5f, 0.6f});
    } else {
        prof.push_back({radius * 1.15f, 0.4f});
        prof.push_back({radius * 1.25f, 1.6f});
        prof.push_back({radius * 0.9f, 2.2f});
    }
    prof.push_back({0.0f, twoStage ? 0.6f : 2.2f});
    AddLathe(m, 0, prof, 20);
    m.ComputeNormals(true);
    return m;
}

// The part that stands on an implant. Its foot starts at -1, below the implant's top, so that the
// two overlap without a gap. Variant 0 tapers up to 6, variant 1 has a waist between 3.2 and 4,
// and variant 2 is a short neck for a ball. The variant also supplies the closing point with
// radius 0, so a new one must end with such a point.
MeshData Post(int variant, float radius) {
    MeshData m = One("titan");
    std::vector<vec2> prof = {{0, -1.0f}, {radius * 0.9f, -1.0f}, {radius, 0.0f}, {radius * 0.95f, 0.6f}};
    if (variant == 0)
        prof.insert(prof.end(),
                    {{radius * 0.85f, 1.0f}, {radius * 0.6f, 5.5f}, {radius * 0.4f, 6.0f}, {0, 6.0f}});
    if (variant == 1)
        prof.insert(prof.end(), {{radius * 0.7f, 1.2f},
                                 {radius * 0.7f, 3.0f},
                                 {radius * 0.45f, 3.2f},
                                 {radius * 0.45f, 4.0f},
                                 {radius * 0.8f, 4.2f},
                                 {radius * 0.8f, 5.0f},
                                 {0, 5.0f}});
    if (variant == 2) prof.insert(prof.end(), {{radius * 0.6f, 1.2f}, {radius * 0.35f, 3.0f}, {0, 3.0f}});
    AddLathe(m, 0, prof, 20);
    // The ball reaches from 2.7 to 5.1 and so swallows the end of the neck at 3.0.
    if (variant == 2) AddEllipsoid(m, 0, {0, 3.9f, 0}, vec3(1.2f), 16, 10);
    m.ComputeNormals(true);
    return m;
}

// A path around the crown at relative height v over the angles a0 -> a1 (degrees), pushed out by d.
std::vector<vec3> AroundCrown(const ToothPlace& t, float v, float a0, float a1, float d, int n = 24) {
    std::vector<vec3> p;
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 puts the first point at a0 and the last at a1, so n must be at least
        // 2. a1 may be smaller than a0; the path then runs the other way.
        float a = (a0 + (a1 - a0) * k / (n - 1)) * kDeg;
        vec3 q = CrownSide(t, a, v);
        // The push is horizontal, away from the tooth's long axis, so the point keeps the height
        // that v gave it.
        vec3 o = glm::normalize(vec3(q.x, 0, q.z));
        p.push_back(q + o * d);
    }
    return p;
}

// Angle (degrees) of the mesial side in the content frame.
float MesialAngle(const ToothPlace& t) {
    return t.mesialSign > 0 ? 0.0f : 180.0f;
}

// One or two arms around the crown plus a rest on top. The arm starts on the given side, crosses
// the outer face and ends short of the opposite side; cast arms and wire arms differ in material
// and thickness.
MeshData Clasp(const ToothPlace& t, bool mesial, bool cast, bool dual) {
    MeshData m = One(cast ? "metal" : "connector");
    float start = mesial ? MesialAngle(t) : MesialAngle(t) + 180;
    // From the start side over the outer face (90 degrees).
    float toOuter = std::fmod(90 - start + 540.0f, 360.0f) - 180; // signed way to 90
    // toOuter is 90 or -90, so the arm spans 162 degrees. From start 0 it runs to 162 over 90;
    // from start 180 the signed way is -90 and it runs down to 18, again over 90.
    float end = start + toOuter * 1.8f;
    // A cast arm starts at radius 0.9 and narrows to 0.45 at its tip; a bent wire keeps 0.35 all
    // along.
    auto arm = [&](float a0, float a1) {
        auto path = AroundCrown(t, 0.4f, a0, a1, cast ? 0.35f : 0.3f);
        if (cast)
            AddTube(
                m, 0, path, [](float s) { return 0.9f * (1 - 0.5f * s); }, 10, {0, 0, 1, 1}, {0, 1, 0}, 1.0f,
                0.4f);
        else
            AddTube(
                m, 0, path, [](float) { return 0.35f; }, 8);
    };
    arm(start, end);
    // The second arm leaves from the same point the other way round and covers the inner face, for
    // example 0 to -162.
    if (dual) arm(start, start - toOuter * 1.8f);
    // rest on the biting surface
    vec3 rim = CrownSide(t, start * kDeg, 1.0f);
    // Pulling x and z in to three quarters of the rim moves the rest from the edge onto the biting
    // surface.
    AddEllipsoid(m, 0, vec3(rim.x * 0.75f, rim.y + 0.5f, rim.z * 0.75f), vec3(1.0f, 0.5f, 1.0f), 10, 6);
    m.ComputeNormals(true);
    return m;
}

// One half of a band, on the outer or inner face and on the mesial or distal side. Separate halves
// let each be switched on alone.
MeshData Band(const ToothPlace& t, bool outer, bool mesial) {
    MeshData m = One("bracket");
    float mid = outer ? 90 : 270;
    float ms = MesialAngle(t);
    float toward = std::fmod(ms - mid + 540.0f, 360.0f) - 180; // signed way to the mesial side
    // Each half starts at its own side and runs 27 degrees past the middle of the face. With
    // mesial at 0, the outer mesial half covers 0 to 117 and the distal one 180 to 63, so the two
    // overlap and show no seam when both are on.
    float a0 = mesial ? mid + toward * 1.0f : mid - toward * 1.0f;
    float a1 = mesial ? mid - toward * 0.3f : mid + toward * 0.3f;
    auto path = AroundCrown(t, 0.35f, a0, a1, 0.2f);
    AddTube(
        m, 0, path, [](float) { return 2.0f; }, 10, {0, 0, 1, 1}, {0, 1, 0}, 1.0f, 0.12f);
    // Only the outer halves carry the small block, at the middle of the face, so it appears with
    // either half.
    if (outer) {
        vec3 c = CrownSide(t, 90 * kDeg, 0.4f);
        AddBox(m, 0, c + vec3(0, 0, 0.8f), {1.4f, 0.6f, 0.5f});
    }
    m.ComputeNormals(false);
    return m;
}

// Blocks on the middle of the outer (90) or inner (270) face, a little above half the crown's
// height. They are laid out in a local frame and moved onto the face by the pose p.
MeshData Bracket(const ToothPlace& t, bool outer, bool dbl) {
    MeshData m = One("bracket");
    float a = outer ? 90 : 270;
    vec3 c = CrownSide(t, a * kDeg, 0.55f);
    vec3 o = glm::normalize(vec3(c.x, 0, c.z));
    // Narrow teeth get a smaller bracket and wide ones stop at 3.2: width 5 gives 2.25, while
    // width 8.5 would give 3.8 and is capped.
    float s = std::min(3.2f, t.type->width * 0.45f);
    // Local Z points away from the tooth, so a positive z in the boxes below means further out
    // from the face.
    Pose p{c + o * 0.6f, glm::quatLookAtLH(o, vec3(0, 1, 0))};
    if (dbl) {
        AddBox(m, 0, {-s * 0.32f, 0, 0}, {s * 0.2f, s * 0.45f, 0.6f}, p);
        AddBox(m, 0, {s * 0.32f, 0, 0}, {s * 0.2f, s * 0.45f, 0.6f}, p);
    } else {
        AddBox(m, 0, {0, 0, 0}, {s * 0.4f, s * 0.4f, 0.6f}, p);
    }
    AddBox(m, 0, {0, 0, 0.55f}, {s * 0.55f, 0.25f, 0.2f}, p); // the arch wire slot
    return m;
}

// A part beside the crown on the chosen side, low down at a fifth of its height. The rss form is a
// single upright block; the other is a round rod from -0.2 to 4 standing 1.3 away, with a block at
// 0.6 that joins it to the crown.
MeshData Attachment(const ToothPlace& t, bool mesial, bool rss) {
    MeshData m = One("metal");
    float a = (mesial ? MesialAngle(t) : MesialAngle(t) + 180) * kDeg;
    vec3 c = CrownSide(t, a, 0.2f);
    vec3 o = glm::normalize(vec3(c.x, 0, c.z));
    if (rss) {
        AddBox(m, 0, c + o * 1.2f + vec3(0, 1.5f, 0), {0.9f, 1.8f, 0.9f});
    } else {
        std::vector<vec2> prof = {{0, -0.2f}, {0.8f, -0.2f}, {0.8f, 4.0f}, {0, 4.0f}};
        AddLathe(m, 0, prof, 12, {c + o * 1.3f, quat(1, 0, 0, 0)});
        AddBox(m, 0, c + o * 0.6f + vec3(0, 1.0f, 0), {0.5f, 1.0f, 0.5f});
    }
    m.ComputeNormals(false);
    return m;
}

MeshData RootCap(const ToothPlace& t) {
    MeshData m = One("metal");
    vec3 neck = CrownSide(t, 0, 0);
    // Half the tooth's width at the neck, taken at angle 0. Narrow teeth get at least 2 so that
    // the cap does not become a thin pin.
    float r = std::max(std::fabs(neck.x), 2.0f);
    AddLathe(m, 0, {{0, -0.3f}, {r * 0.95f, -0.3f}, {r, 0.3f}, {r * 0.8f, 1.2f}, {0, 1.5f}}, 20, {},
             {0, 0, 1, 1}, 1.0f, t.type->depth / t.type->width);
    m.ComputeNormals(true);
    return m;
}

// A pin and a core in one mesh. The pin goes down to 0.6 of the root's length, and the core rises
// from the neck to a little over half the crown's height; both scale with the tooth type.
MeshData Bolt(const ToothPlace& t) {
    MeshData m = One("metal");
    AddLathe(m, 0, {{0, -t.type->root * 0.6f}, {0.6f, -t.type->root * 0.58f}, {0.75f, 0.0f}, {0, 0.0f}}, 12);
    vec3 neck = CrownSide(t, 0, 0);
    float r = std::fabs(neck.x);
    AddLathe(m, 0,
             {{0, 0},
              {r * 0.8f, 0},
              {r * 0.7f, t.type->crown * 0.45f},
              {r * 0.4f, t.type->crown * 0.55f},
              {0, t.type->crown * 0.56f}},
             16, {}, {0, 0, 1, 1}, 1.0f, t.type->depth / t.type->width);
    m.ComputeNormals(true);
    return m;
}

MeshData AdhesiveWing(const ToothPlace& t) {
    MeshData m = One("metal");
    // 200 to 340 degrees is centred on 270, the inner face, and stops 20 degrees short of either
    // side.
    auto path = AroundCrown(t, 0.45f, 200, 340, 0.25f);
    AddTube(
        m, 0, path, [](float) { return 2.2f; }, 10, {0, 0, 1, 1}, {0, 1, 0}, 1.0f, 0.12f);
    m.ComputeNormals(false);
    return m;
}

MeshData Saddle(const ToothPlace& t) {
    MeshData m = One("prothese_rosa");
    AddEllipsoid(m, 0, {0, -0.5f, -0.3f}, {t.type->width * 0.55f, 3.0f, t.type->depth * 0.62f}, 20, 10);
    m.ComputeNormals(true);
    return m;
}

// ---------------------------------------------------------------- gums
struct GumSample {
    float neckY = 0, depth = 8, incl = 0, root = 13;
};
// Finds the closest teeth at or before s and at or after s and blends their data by distance:
// between teeth at 10 and 18, s = 12 gives f = 0.25, so depths 8 and 10 become 8.5.
GumSample GumAt(bool upper, float s) {
    // Interpolate the tooth data of the jaw along the arch.
    const ToothPlace *lo = nullptr, *hi = nullptr;
    for (auto& t : Teeth()) {
        if (t.upper != upper) continue;
        if (t.archS <= s && (!lo || t.archS > lo->archS)) lo = &t;
        if (t.archS >= s && (!hi || t.archS < hi->archS)) hi = &t;
    }
    // Beyond the last tooth one neighbour is missing, and the end tooth's values simply carry on.
    if (!lo) lo = hi;
    if (!hi) hi = lo;
    // The same tooth on both sides, at its exact position or past the end, would give 0 / 0.
    float f = (hi->archS == lo->archS) ? 0 : (s - lo->archS) / (hi->archS - lo->archS);
    GumSample g;
    g.neckY = lo->neck.y + (hi->neck.y - lo->neck.y) * f;
    g.depth = lo->type->depth + (hi->type->depth - lo->type->depth) * f;
    g.incl = lo->type->incl + (hi->type->incl - lo->type->incl) * f;
    g.root = lo->type->root + (hi->type->root - lo->type->root) * f;
    return g;
}

// Where between two teeth a plain scallop of the margin would rise: 0 over a tooth's middle, 1 at the
// contact.
float Papilla(bool upper, float s) {
    float best = 1e9f, half = 4;
    for (auto& t : Teeth()) {
        if (t.upper != upper) continue;
        float d = std::fabs(s - t.archS);
        if (d < best) best = d, half = t.type->width / 2;
    }
    // best / half is 0 at the tooth's middle and 1 at its edge. With half = 4, a distance of 2.9
    // gives 0.725, which is midway on the ramp and returns 0.5; anything nearer than 1.8 returns
    // 0.
    return Smooth(0.45f, 1.0f, best / half);
}

// How far the gingival margin reaches from the neck line towards the biting edge at arch position s:
// it follows the cemento-enamel junction of the nearest tooth, about a millimetre coronal of it, and
// between the teeth the papilla rises higher still and fills the embrasure below the contact.
float MarginReach(bool upper, float s) {
    const ToothPlace* near = nullptr;
    for (auto& t : Teeth())
        if (t.upper == upper && (!near || std::fabs(s - t.archS) < std::fabs(s - near->archS))) near = &t;
    const float d = s - near->archS;
    // Distance from the tooth's middle as a share of its half width, capped at 1 for positions
    // past its edge, such as behind the last molar.
    const float u = std::min(1.0f, std::fabs(d) / (near->type->width / 2));
    const bool mesial = std::fabs(s) < std::fabs(near->archS) || near->position == 1;
    float rise = CejProximal(upper, near->position, mesial);
    // towards the contact, meet the neighbour's own rise half way
    const int np = near->position + (mesial ? -1 : 1);
    // Between teeth from position 2 on, the two sides come to the same height at the contact, so
    // the margin has no step where the nearest tooth changes: rises of 2 and 1 both end at 1.5.
    // The range check keeps np within the positions 1 to 8 behind the last molar and at the
    // midline.
    if (np >= 1 && np <= 8 && !(near->position == 1 && mesial)) {
        const float other = CejProximal(upper, np, !mesial);
        rise = rise + ((rise + other) / 2 - rise) * Smooth(0.7f, 1.0f, u);
    } else if (near->position == 1 && mesial) {
        rise = CejProximal(upper, 1, true);
    }
    // level where the tooth is widest, rounded at the papilla's tip
    // (the lower papillae stand lower: the lower incisors' crowns are short and narrow)
    return 0.8f + (rise + 1.1f) * (upper ? 1.0f : 0.8f) * std::pow(Smooth(0.1f, 1.0f, u), 1.6f);
}

// Gum profile point: beta runs around the cross-section, h is the height above the neck line towards
// the roots, o the offset outwards from the arch line.
struct GumPoint {
    vec3 p;
    float h;
};
// Bulges over the roots on the outer side, strongest at the canines.
float Eminence(bool upper, float s) {
    float e = 0;
    for (auto& t : Teeth()) {
        if (t.upper != upper) continue;
        // Canines bulge most at 1.3, molars least at 0.5, and the teeth between take 0.8.
        float k = t.position == 3 ? 1.3f : (t.position >= 6 ? 0.5f : 0.8f);
        float d = (s - t.archS) / (0.32f * t.type->width);
        // Bell curves are summed over the jaw, so neighbouring bulges run into each other
        // smoothly. For a tooth 8 wide the bulge has dropped to 0.37 of its peak 2.56 from the
        // middle.
        e += k * std::exp(-d * d);
    }
    return e;
}

// The gum's cross-section is a loop in the plane across the arch; t runs once around it:
//   0.0-0.3 outer wall from the margin at the tooth neck up towards the roots' ends,
//   0.3-0.5 over the top, 0.5-0.8 inner wall back down to the margin, 0.8-1.0 under the tooth.
// o is the offset outwards from the arch line, h the height from the neck line towards the roots.
GumPoint GumSurface(bool upper, float s, float t, float end) {
    // The returned h is the height before the neck line is added. o and h are first worked out in
    // the cross-section, then leaned and narrowed, and only after that placed on the arch, so a
    // change to the order also changes what the later steps scale.
    GumSample g = GumAt(upper, s);
    const float a = upper ? 1.f : -1.f;          // towards the roots
    const float hw = g.depth / 2 + 1.5f;         // full half width over the roots
    const float m = 0.86f * g.depth / 2 + 0.35f; // margin: hugging the tooth neck
    const float H = (upper ? 19.5f : 20.0f), R = 3.5f;
    // Heights count towards the roots while the margin lies on the biting side of the neck line,
    // hence the minus sign.
    const float hm = -MarginReach(upper, s); // papillae reach between the teeth
    auto wall = [&](float h) { return m + (hw - m) * Smooth(hm, hm + 4.5f, h); };
    float o, h;
    // Wrapping makes t = 1 the same as t = 0, so the last column of the grid falls exactly on the
    // first and the loop closes.
    t = t - std::floor(t);
    if (t < 0.3f) {
        h = hm + (H - R - hm) * (t / 0.3f);
        // The root bulge fades in above the margin and is gone at H - R, so the wall arrives there
        // with just hw, which is where the arc of the next branch begins.
        o = wall(h) + 0.9f * Eminence(upper, s) * Smooth(hm + 1, hm + 4, h) * (1 - Smooth(H - 6, H - R, h));
    } else if (t < 0.5f) {
        // Half a turn carries o from hw to -hw while h rises by R and comes back, which links the
        // tops of the outer and the inner wall.
        float phi = kPi * (t - 0.3f) / 0.2f;
        o = hw * std::cos(phi);
        h = H - R + R * std::sin(phi);
    } else if (t < 0.8f) {
        h = H - R - (H - R - hm) * ((t - 0.5f) / 0.3f);
        o = -wall(h);
    } else {
        float u = (t - 0.8f) / 0.2f;
        // Crosses from the inner margin to the outer one. The floor arches up to 2.5 towards the
        // roots in the middle and returns to hm at both edges, where it meets the walls.
        o = -m + 2 * m * u;
        h = hm + 2.5f * std::sin(kPi * u);
    }
    // the roots lean inwards with the crown inclination
    o -= std::max(0.0f, h) * std::tan(g.incl * kDeg) * 0.8f;
    // round off the ends behind the last molars
    float e = Smooth(end - 4.0f, end, std::fabs(s));
    // Follows a quarter circle over the last 4 units: shrink goes from 1 to 0, so the section
    // closes to a point at half height. The lower bound of 0 protects the root from rounding
    // errors.
    float shrink = std::sqrt(std::max(0.0f, 1 - e * e));
    o *= shrink;
    h = H / 2 + (h - H / 2) * shrink;
    vec3 c = ArchPoint(upper, s);
    vec3 n = ArchOutward(upper, s);
    vec3 p = c + n * o;
    // Near the teeth the gum follows each neck; towards the roots' ends it follows a smoothed line,
    // so that long canine roots do not pull lobes out of its far edge.
    float smoothNeck = 0;
    // Averages nine neck heights, 3 units apart, over 12 units to each side. Positions are held
    // within the arch, so near an end its own value counts several times.
    for (int k = -4; k <= 4; ++k)
        smoothNeck += GumAt(upper, std::clamp(s + 3.0f * k, -end, end)).neckY / 9.0f;
    // 0 up to 3 above the neck line, where the single neck is followed exactly, and 1 from H - R
    // on, where only the average counts.
    const float blend = Smooth(3.0f, H - R, h);
    p.y = g.neckY + (smoothNeck - g.neckY) * blend + a * (h + (upper ? 0.0f : 0.0f));
    return {p, h};
}

MeshData BuildGum(bool upper, const std::string& material) {
    MeshData m = One(material);
    const float E = ArchEnd(upper);
    const int NS = 120, NB = 36;
    GridSpec g;
    g.nu = NB;
    g.nv = NS;
    auto sAt = [&](int j) { return -E + 2 * E * j / NS; };
    auto betaAt = [&](int i) { return float(i) / NB; };
    g.position = [&](int i, int j) { return GumSurface(upper, sAt(j), betaAt(i), E).p; };
    g.uv = [&](int i, int j, int) { return vec2(float(j) / NS, float(i) / NB); };
    g.slotOf = [](int, int) { return 0; };
    g.outward = [&](vec3 p) {
        // away from the arch line at the middle of the cross-section
        float best = 1e9f;
        vec3 q(0);
        for (int j = 0; j <= NS; j += 2) {
            vec3 c = ArchPoint(upper, sAt(j));
            GumSample gs = GumAt(upper, sAt(j));
            c.y = gs.neckY + (upper ? 1.f : -1.f) * 9.5f;
            float d = glm::dot(p - c, p - c);
            if (d < best) best = d, q = c;
        }
        return p - q;
    };
    const size_t first = m.pos.size();
    AddGrid(m, g);
    // palate
    if (upper) {
        const int NP = 96, NR = 28;
        GridSpec pg;
        pg.nu = NR;
        pg.nv = NP;
        // The palate leaves the inner wall along a smooth line: at a height taken from the necks averaged
        // over a wide window (single necks and papillae would ripple the rows across it), on the wall
        // at that height (found along the wall's loop parameter).
        auto edgeHeight = [&](float s) {
            float y = 0;
            for (int k = -5; k <= 5; ++k)
                y += GumAt(upper, std::clamp(s + 3.0f * k, -E, E)).neckY / 11.0f;
            return y + 9.6f;
        };
        auto inner = [&](float s) {
            const float want = edgeHeight(s);
            float lo = 0.5f, hi = 0.8f; // the wall's y falls from lo to hi
            for (int it = 0; it < 24; ++it) {
                const float mid = (lo + hi) / 2;
                (GumSurface(upper, s, mid, E).p.y > want ? lo : hi) = mid;
            }
            return GumSurface(upper, s, (lo + hi) / 2, E).p;
        };
        pg.position = [&](int i, int j) {
            float s = (E - 2.5f) * j / NP;
            vec3 a = inner(s), b = inner(-s);
            float r = float(i) / NR;
            vec3 p = glm::mix(a, b, r);
            p.y += 9.0f * std::sin(kPi * r) * Smooth(0, 22, s);
            // Relief hanging down into the mouth: the incisive papilla behind the central incisors, the
            // median raphe, and the transverse rugae of the front third, wavy, fading towards the sides.
            const float x = (r - 0.5f) * glm::length(a - b); // across, 0 on the midline
            const float back = p.z;                          // decreasing towards the throat
            const float front = ArchPoint(true, 0).z;
            float relief =
                1.1f * std::exp(-std::pow(x / 2.2f, 2.f) - std::pow((front - back - 8.5f) / 2.6f, 2.f));
            relief += 0.35f * std::exp(-std::pow(x / 0.9f, 2.f)) * Smooth(10, 18, front - back) *
                      (1 - Smooth(30, 42, front - back));
            for (int k = 0; k < 4; ++k) {
                const float ax = std::fabs(x);
                const float c =
                    12.0f + 3.4f * k + 0.09f * ax * ax / (1 + 0.08f * ax) + 0.6f * std::sin(0.9f * ax + k);
                const float ridge = std::exp(-std::pow((front - back - c) / 0.9f, 2.f));
                relief +=
                    0.75f * ridge * Smooth(1.0f, 3.0f, ax) * (1 - Smooth(8.0f + 2 * k, 14.0f + 2 * k, ax));
            }
            p.y -= relief * Smooth(0.04f, 0.2f, r) * Smooth(0.96f, 0.8f, r);
            return p;
        };
        // The palate carries on from the inner wall where it leaves it, in the masticatory mucosa's colour.
        // About as many texture units per millimetre along as across, within the mucosa's band.
        pg.uv = [&](int i, int j, int) { return vec2(0.44f + 0.12f * i / NR, 0.72f - 0.12f * j / NP); };
        pg.slotOf = [](int, int) { return 0; };
        pg.outward = [](vec3) { return vec3(0, -1, 0); };
        AddGrid(m, pg);
        // The vault is closed above and behind: a lid from the top of one inner wall to the other, and
        // a wall from the palate's back edge up to the lid, so that no view looks into the gum from
        // above or from the throat. Their edges run a little inside the walls they meet.
        auto top = [&](float s) {
            vec3 p = GumSurface(upper, s, 0.5f, E).p;
            const vec3 c = ArchPoint(upper, s);
            return p + glm::normalize(vec3(c.x - p.x, 0, c.z - p.z)) * 0.4f; // into the wall
        };
        auto lid = [&](float r, float s) {
            vec3 p = glm::mix(top(s), top(-s), r);
            p.y += 4.0f * std::sin(kPi * r) * Smooth(0, 22, s); // above the vault's highest point
            return p;
        };
        GridSpec lg;
        lg.nu = NR;
        lg.nv = NP;
        lg.position = [&](int i, int j) { return lid(float(i) / NR, (E - 2.5f) * j / NP); };
        lg.uv = [&](int i, int j, int) { return vec2(0.2f + 0.1f * i / NR, 0.3f - 0.1f * j / NP); };
        lg.slotOf = [](int, int) { return 0; };
        lg.outward = [](vec3) { return vec3(0, 1, 0); };
        AddGrid(m, lg);
        const vec3 throat = ArchPoint(true, 0) + vec3(0, 0, -200);
        GridSpec bg;
        bg.nu = NR;
        bg.nv = 4;
        bg.position = [&](int i, int j) {
            return glm::mix(pg.position(i, NP), lid(float(i) / NR, E - 2.5f), j / 4.0f);
        };
        bg.uv = [&](int i, int j, int) { return vec2(0.44f + 0.12f * i / NR, 0.6f - 0.02f * j); };
        bg.slotOf = [](int, int) { return 0; };
        bg.outward = [&](vec3 p) { return throat - ArchPoint(true, 0) + 0.0f * p; };
        AddGrid(m, bg);
    }
    m.ComputeNormals(true);
    // Recession channels: the margin around one tooth moves towards the roots.
    const size_t gumVerts = m.pos.size();
    std::vector<float> extra(gumVerts - first, 0.0f);
    {
        std::vector<vec3> arch;
        for (int j = 0; j <= 4 * NS; ++j)
            arch.push_back(ArchPoint(upper, -E + 2 * E * j / (4 * NS)));
        for (size_t v = first; v < gumVerts; ++v) {
            int best = 0;
            float bestD = 1e9f;
            for (int j = 0; j <= 4 * NS; ++j) {
                const float dx = m.pos[v].x - arch[j].x, dz = m.pos[v].z - arch[j].z;
                if (dx * dx + dz * dz < bestD) bestD = dx * dx + dz * dz, best = j;
            }
            const float sv = -E + 2 * E * best / (4 * NS);
            extra[v - first] = std::max(0.0f, MarginReach(upper, sv) - 0.8f - 2.2f * Papilla(upper, sv));
        }
    }
    for (auto& t : Teeth()) {
        if (t.upper != upper) continue;
        std::string channel = t.fdi;
        // The lower gum's channels are named crosswise: tooth 36 recedes with channel zfo_46.
        if (!upper) channel[0] = t.fdi[0] == '3' ? '4' : '3';
        MorphTarget mt{"zfo_" + channel, std::vector<vec3>(gumVerts, vec3(0)), {}};
        for (size_t v = first; v < gumVerts; ++v) {
            vec3 p = m.pos[v];
            // distance along the arch: project onto the tooth's neighbourhood
            vec3 d = p - t.neck;
            float horiz = std::sqrt(d.x * d.x + d.z * d.z);
            float ws = std::exp(-(horiz / (0.62f * t.type->width)) * (horiz / (0.62f * t.type->width)));
            float h = upper ? p.y - t.neck.y : t.neck.y - p.y; // towards the roots
            float wh = 1 - Smooth(0.0f, 9.0f, h + 1.0f);
            // The papillae reach further than a plain scallop would; they recede by that much more, so
            // that the same root surface comes free.
            float amount = (4.8f + extra[v - first]) * ws * wh;
            if (amount > 1e-4f) mt.delta[v] = vec3(0, upper ? amount : -amount, 0);
        }
        m.targets.push_back(std::move(mt));
    }
    m.ComputeTargetNormals(true);
    // A see-through gum is blended without depth, triangle by triangle in the mesh's order: ordered
    // from the throat forwards, the far side of the gum (the palate, the inner walls, the far arm)
    // lies under the near side in the front and side views, instead of being painted over it.
    for (auto& tris : m.sub) {
        std::vector<std::array<uint32_t, 3>> t(tris.size() / 3);
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = {tris[3 * k], tris[3 * k + 1], tris[3 * k + 2]};
        auto depth = [&](const std::array<uint32_t, 3>& a) {
            return m.pos[a[0]].z + m.pos[a[1]].z + m.pos[a[2]].z;
        };
        std::stable_sort(t.begin(), t.end(), [&](auto& a, auto& b) { return depth(a) < depth(b); });
        for (size_t k = 0; k < t.size(); ++k)
            std::copy(t[k].begin(), t[k].end(), tris.begin() + 3 * k);
    }
    return m;
}

// The healed ridge over the socket of a missing tooth, in jaw space. The gum keeps the rim of the
// socket it has round every tooth, so the saddle lies just over that rim across the socket and runs
// into both walls a little above it, where it ends inside the gum. Towards the neighbours it stays
// below their papillae and sinks into them, so that each papilla still stands beside the gap. It is
// mapped onto the gum's texture where the gum would be: the crest in the margin's colour, the flanks
// in the attached gingiva's.
MeshData GapSaddle(const ToothPlace& t, const std::string& material) {
    MeshData m = One(material);
    const bool upper = t.upper;
    const float a = upper ? 1.f : -1.f; // towards the roots
    const float E = ArchEnd(upper);
    const float H = upper ? 19.5f : 20.0f, R = 3.5f;
    const float half = t.type->width / 2;
    const float hJoin = 3.0f; // where the flanks end inside the walls, above the neck line
    const int NU = 20, NV = 14;
    // signed arc length of row j, from the distal contact to the mesial one
    auto sAt = [&](int j) { return t.archS - half + 2 * half * j / NV; };
    // The crest's height (towards the roots) at s: over the socket's rim for the middle of the tooth,
    // then sinking into the papillae.
    auto crest = [&](float s) {
        const float u = std::fabs(s - t.archS) / half;
        const float cap = 0.6f;
        const float side = s > t.archS ? 1.f : -1.f;
        // a millimetre short of the papilla's tip on that side (the lowest reach about the contact)
        float tip = 1e9f;
        for (float d : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f})
            tip = std::min(tip, MarginReach(upper, t.archS + side * (half + d)));
        const float below = -tip + 1.0f;
        const float rim = std::max(-MarginReach(upper, s) - 0.15f, below);
        if (u <= cap) return rim;
        const float atCap = std::max(-MarginReach(upper, t.archS + side * cap * half) - 0.15f, below);
        return atCap + 1.8f * Smooth(cap, 1.0f, u);
    };
    struct Cross {
        float oc, oOut, oIn, vOut, vIn;
    };
    auto cross = [&](float s) {
        GumSample g = GumAt(upper, s);
        const float mrg = 0.86f * g.depth / 2 + 0.35f;
        const float hm = -MarginReach(upper, s);
        // loop parameters of the outer and the inner wall at the joining height (see GumSurface)
        const float tOut = 0.3f * (hJoin - hm) / (H - R - hm);
        const float tIn = 0.5f + 0.3f * (H - R - hJoin) / (H - R - hm);
        const vec3 c = ArchPoint(upper, s), n = ArchOutward(upper, s);
        // measured on the walls, which lean; the lean is added back where the points are placed
        const float lean = hJoin * std::tan(g.incl * kDeg) * 0.8f;
        const float oOut = glm::dot(GumSurface(upper, s, tOut, E).p - c, n) - 0.4f + lean;
        const float oIn = glm::dot(GumSurface(upper, s, tIn, E).p - c, n) + 0.4f + lean;
        return Cross{mrg + 0.3f, oOut, oIn, tOut, tIn};
    };
    GridSpec g;
    g.nu = NU;
    g.nv = NV;
    // x runs across from the inner wall (i = 0) to the outer one (i = NU); the crest is the middle half
    auto xAt = [&](int i) { return -1.0f + 2.0f * i / NU; };
    auto profile = [&](float x, const Cross& c, float hc, float& o, float& h, float& v) {
        const float k = 0.5f; // the crest's share of x
        const float ax = std::fabs(x);
        if (ax <= k) {
            o = c.oc * x / k;
            h = hc;
            v = 1.0f + 0.03f * x / k; // the margin's band, wrapping round v = 1
            return;
        }
        const float q = (ax - k) / (1 - k);
        const float oEnd = x > 0 ? c.oOut : c.oIn;
        const float oc = x > 0 ? c.oc : -c.oc;
        o = oc + (oEnd - oc) * q;
        h = hc + (hJoin - hc) * q * q;
        v = x > 0 ? 1.03f + (c.vOut - 0.03f) * q : 0.97f - (0.97f - c.vIn) * q;
    };
    g.position = [&](int i, int j) {
        const float s = sAt(j);
        float o, h, v;
        const Cross c0 = cross(s);
        profile(xAt(i), c0, crest(s), o, h, v);
        GumSample gs = GumAt(upper, s);
        o -= std::max(0.0f, h) * std::tan(gs.incl * kDeg) * 0.8f; // the walls' lean, as the gum's
        // rounded off behind the last molars as the gum is
        const float e = Smooth(E - 4.0f, E, std::fabs(s)), shrink = std::sqrt(std::max(0.0f, 1 - e * e));
        if (shrink < 1) {
            o = std::clamp(o * shrink, std::min(c0.oIn, 0.0f), std::max(c0.oOut, 0.0f));
            h = H / 2 + (h - H / 2) * shrink;
        }
        vec3 p = ArchPoint(upper, s) + ArchOutward(upper, s) * o;
        p.y = gs.neckY + a * h;
        return p;
    };
    g.uv = [&](int i, int j, int) {
        const float s = sAt(j);
        float o, h, v;
        profile(xAt(i), cross(s), crest(s), o, h, v);
        return vec2((s + E) / (2 * E), v);
    };
    g.slotOf = [](int, int) { return 0; };
    g.outward = [&](vec3 p) {
        vec3 c = ArchPoint(upper, t.archS);
        c.y = t.neck.y + a * 6.0f;
        return p - c;
    };
    AddGrid(m, g);
    m.ComputeNormals(true);
    return m;
}

// ---------------------------------------------------------------- arch helpers in jaw space
vec3 CrownPoint(const ToothPlace& t, float v) {
    // A point on the tooth's long axis in jaw space: v = 0 is the neck and 1 the full crown
    // height.
    return t.content.Apply(vec3(0, v * t.type->crown, 0));
}

std::vector<const ToothPlace*> Row(bool upper) {
    // Teeth in order along the arch, from one last molar to the other, so entries i and i + 1 are
    // neighbours. The midline lies between entries 7 and 8.
    static const char* up[16] = {"18", "17", "16", "15", "14", "13", "12", "11",
                                 "21", "22", "23", "24", "25", "26", "27", "28"};
    static const char* lo[16] = {"38", "37", "36", "35", "34", "33", "32", "31",
                                 "41", "42", "43", "44", "45", "46", "47", "48"};
    std::vector<const ToothPlace*> r;
    for (int i = 0; i < 16; ++i)
        r.push_back(&Tooth(upper ? up[i] : lo[i]));
    return r;
}

// Points along the arch between two teeth at the gum line (a bar's path).
std::vector<vec3> ArchPath(const ToothPlace& a, const ToothPlace& b, float lift, float inset, int n) {
    std::vector<vec3> p;
    for (int k = 0; k < n; ++k) {
        float s = a.archS + (b.archS - a.archS) * k / (n - 1);
        GumSample g = GumAt(a.upper, s);
        vec3 c = ArchPoint(a.upper, s) - ArchOutward(a.upper, s) * inset;
        // A positive lift moves towards the biting plane in both jaws, a negative one towards the
        // roots; the lower plates use the latter.
        c.y = g.neckY + (a.upper ? -lift : lift);
        p.push_back(c);
    }
    return p;
}

} // namespace

Pose IvoriesPose() {
    return {{0, 0, 0}, Euler({0, 180, 0})};
}
Pose LowerJawPose() {
    // The lower gum's rest frame in scene space, that is, with the mouth closed.
    return IvoriesPose() * kLowerGumInJaw;
}

// The frame nodes of the denture: its root, the two gums and the two rows of teeth.
struct Jaws {
    int ivories, upperGum, lowerGum, upperTeeth, lowerTeeth;
};

void CountVisible(Builder& b, int mesh) {
    // Call this only for objects shown at the start, as the figure stands for what is drawn before
    // any state is chosen.
    b.stats.visibleTriangles += b.w.triangleCount(mesh);
}

// The gums with their recession channels, and every tooth with its objects, roots and treatments.
void AddGumsAndTeeth(Builder& b, const Jaws& jaws) {
    GlbWriter& w = b.w;
    const int upperGum = jaws.upperGum, lowerGum = jaws.lowerGum;
    const int upperTeeth = jaws.upperTeeth, lowerTeeth = jaws.lowerTeeth;

    // Gums with their recession channels.
    int gu = b.Mesh("UpperGum_", [] { return BuildGum(true, "Gums_Upper"); });
    int gl = b.Mesh("LowerGum_", [] { return BuildGum(false, "Gums_Lower"); });
    b.JawNode("UpperGum_", upperGum, gu, Shown());
    b.JawNode("LowerGum_", lowerGum, gl, Shown());
    CountVisible(b, gu);
    CountVisible(b, gl);

    // Names delivered in the jaw-named form that the scene set-up normalises.
    const std::map<std::string, std::string> delivered = {{"16_Master", "16_UpperGum"},
                                                          {"27_Master", "27_UpperGum"},
                                                          {"36_Master", "36_LowerGum"},
                                                          {"47_Master", "47_LowerGum"},
                                                          {"16_Crown", "16_Crown_LowerGum"},
                                                          {"46_Crown", "46_Crown_LowerGum"},
                                                          {"26_Preparation", "26_Preparation_UpperGum"},
                                                          {"13_Abrasion", "13_UpperGum_Abrasion"}};
    auto deliveredName = [&](const std::string& n) {
        auto it = delivered.find(n);
        return it == delivered.end() ? n : it->second;
    };

    static const std::array<std::array<std::string, 3>, 6> kOrders = {{{"zahn", "zahnhals", "verblendung"},
                                                                       {"verblendung", "zahn", "zahnhals"},
                                                                       {"zahnhals", "verblendung", "zahn"},
                                                                       {"zahn", "verblendung", "zahnhals"},
                                                                       {"zahnhals", "zahn", "verblendung"},
                                                                       {"verblendung", "zahnhals", "zahn"}}};

    for (const ToothPlace& t : Teeth()) {
        const std::string n = t.fdi;
        const bool back = t.position >= 6;
        const std::string toothMat = back ? "BackTooth_DiffuseMap" : "ToothDefault_DiffuseMap";
        const int jawTeeth = t.upper ? upperTeeth : lowerTeeth;
        // The parent: upper teeth carry their content frame, lower ones stay upright in their jaw
        // (their +Z axis is the long axis there) and their children carry the turn along the arch.
        Pose parentInJaw = t.upper ? t.content : Pose{t.neck, quat(1, 0, 0, 0)};
        Pose local = b.jawPose[jawTeeth].Inverse() * parentInJaw;
        vec3 half(t.type->width / 2 + 0.3f, (t.type->crown + 6) / 2, t.type->depth / 2 + 0.3f);
        vec3 center(0, t.type->crown / 2 - 1.5f, 0);
        if (!t.upper) center = t.content.q * center; // lower parents are not turned along the arch
        ojson pex = Shown();
        // Boxes are axis-aligned in the parent: lower parents are not turned, so widen theirs.
        vec3 size = t.upper ? half * 2.0f
                            : vec3(std::max(half.x, half.z) * 2, half.y * 2, std::max(half.x, half.z) * 2);
        pex["collider"] = {{"type", "box"}, {"center", V3(center)}, {"size", {size.x, size.y, size.z}}};
        const int parent = b.Node(n, jawTeeth, local, -1, pex);
        const Pose childPose = parentInJaw.Inverse() * t.content;
        auto child = [&](const std::string& suffix, int mesh, bool shown = false) {
            ojson ex = shown ? Shown() : Hidden();
            int id = b.Node(deliveredName(n + suffix), parent, childPose, mesh, ex);
            size_t tris = w.triangleCount(mesh);
            if (tris > b.stats.maxToothStateTriangles) {
                b.stats.maxToothStateTriangles = tris;
                b.stats.maxToothStateName = n + suffix;
            }
            if (shown) CountVisible(b, mesh);
            return id;
        };
        const std::string key = n; // per tooth (mesial side differs)
        const std::string typeKey = (t.upper ? "U" : "L") + std::to_string(t.position); // per type
        const std::string sideKey = typeKey + (t.mesialSign > 0 ? "+" : "-");

        child("_Master",
              b.Mesh(key + "_Master", [&] { return BuildToothModel(t, ToothModel::Master, toothMat); }),
              true);
        child("_Missing", b.Mesh(key + "_Missing", [&] {
            MeshData m = GapSaddle(t, t.upper ? "gap" : "gap_unten");
            m.Transform(t.content.Inverse());
            return m;
        }));
        child("_Abrasion",
              b.Mesh(key + "_Abrasion", [&] { return BuildToothModel(t, ToothModel::Abrasion, toothMat); }));
        child("_Preparation", b.Mesh(key + "_Preparation",
                                     [&] { return BuildToothModel(t, ToothModel::Preparation, toothMat); }));
        const auto& order = kOrders[t.slot % 6];
        const int crown = b.Mesh(key + "_Crown", [&] { return BuildCrown(t, order); });
        child("_Crown", crown);
        child("_CrownWithCeramic", crown);
        child("_AdhesivBridge", b.Mesh(typeKey + "_AdhesivBridge", [&] { return AdhesiveWing(t); }));
        const int halfM = b.Mesh(sideKey + "_CrownHalfM", [&] {
            return BuildCrown(t, {"zahn", "", ""}, 1.04f, 1);
        });
        const int halfD = b.Mesh(sideKey + "_CrownHalfD", [&] {
            return BuildCrown(t, {"zahn", "", ""}, 1.04f, -1);
        });
        child("_CrownHemisecMesial", halfM);
        child("_CrownHemisecDistal", halfD);
        child("_BridgeHemisecMesial", halfM);
        child("_BridgeHemisecDistal", halfD);
        child("_ReplacedTooth", b.Mesh(typeKey + "_Saddle", [&] { return Saddle(t); }));
        child("_RodshiftingMesial", b.Mesh(sideKey + "_RodM", [&] { return Attachment(t, true, false); }));
        child("_RodshiftingDistal", b.Mesh(sideKey + "_RodD", [&] { return Attachment(t, false, false); }));
        child("_RSSShifting", b.Mesh(sideKey + "_RSS", [&] { return Attachment(t, false, true); }));
        child("_BendBraceSingleMesial",
              b.Mesh(sideKey + "_BendM", [&] { return Clasp(t, true, false, false); }));
        child("_BendBraceSingleDistal",
              b.Mesh(sideKey + "_BendD", [&] { return Clasp(t, false, false, false); }));
        child("_CastBraceSingleMesial",
              b.Mesh(sideKey + "_CastM", [&] { return Clasp(t, true, true, false); }));
        child("_CastBraceSingleDistal",
              b.Mesh(sideKey + "_CastD", [&] { return Clasp(t, false, true, false); }));
        child("_CastBraceDualMesial",
              b.Mesh(sideKey + "_CastDualM", [&] { return Clasp(t, true, true, true); }));
        child("_CastBraceDualDistal",
              b.Mesh(sideKey + "_CastDualD", [&] { return Clasp(t, false, true, true); }));
        child("_RootBracer", b.Mesh(typeKey + "_RootBracer", [&] { return RootCap(t); }));
        child("_Bolt", b.Mesh(typeKey + "_Bolt", [&] { return Bolt(t); }));
        const float ir = back ? 2.1f : 1.75f;
        const char* lengths[3] = {"Short", "Medium", "Long"};
        const float lens[3] = {8, 11, 14};
        for (int stage = 0; stage < 2; ++stage)
            for (int kind = 0; kind < 2; ++kind)
                for (int l = 0; l < 3; ++l) {
                    std::string suffix = std::string(kind == 0 ? "_Screw" : "_Cylinder") +
                                         (stage == 0 ? "Single" : "Double") + lengths[l];
                    std::string mk = suffix + (back ? "B" : "F");
                    child(suffix, b.Mesh(mk, [&] { return Implant(kind == 0, stage == 1, lens[l], ir); }));
                }
        child("_PostCrownassembly",
              b.Mesh(std::string("PostCrown") + (back ? "B" : "F"), [&] { return Post(0, ir); }));
        child("_PostBarassembly",
              b.Mesh(std::string("PostBar") + (back ? "B" : "F"), [&] { return Post(1, ir); }));
        child("_PostBallheadAttachment",
              b.Mesh(std::string("PostBall") + (back ? "B" : "F"), [&] { return Post(2, ir); }));
        child("_BracketOut", b.Mesh(typeKey + "_BracketOut", [&] { return Bracket(t, true, false); }));
        child("_BracketIn", b.Mesh(typeKey + "_BracketIn", [&] { return Bracket(t, false, false); }));
        child("_DoublebracketOut", b.Mesh(typeKey + "_DBracketOut", [&] { return Bracket(t, true, true); }));
        child("_DoublebracketIn", b.Mesh(typeKey + "_DBracketIn", [&] { return Bracket(t, false, true); }));
        child("_BandOut_Mesial", b.Mesh(sideKey + "_BandOM", [&] { return Band(t, true, true); }));
        child("_BandIn_Mesial", b.Mesh(sideKey + "_BandIM", [&] { return Band(t, false, true); }));
        child("_BandOut_Distal", b.Mesh(sideKey + "_BandOD", [&] { return Band(t, true, false); }));
        child("_BandIn_Distal", b.Mesh(sideKey + "_BandID", [&] { return Band(t, false, false); }));
        child("_hemi_a", b.Mesh(key + "_hemi_a", [&] { return BuildHalf(t, true, toothMat); }));
        child("_hemi_b", b.Mesh(key + "_hemi_b", [&] { return BuildHalf(t, false, toothMat); }));

        // Roots: canals and fillings, root parts, lesions.
        const auto roots = RootsOf(t);
        const std::string canals = CanalLetters(t), parts = PartLetters(t);
        auto rootAxis = [&](char letter) {
            for (auto& r : roots)
                if (r.letter == letter) return r;
            // single-canal teeth and the extra canals of 18/28 follow the nearest root
            RootAxis r = roots.front();
            if (letter == 'c' && roots.size() == 2) {
                r = roots[1];
                r.apex.z = -r.apex.z;
                r.top.z = -r.top.z;
                r.letter = 'c';
            }
            return r;
        };
        auto canalPath = [&](const RootAxis& r, float upto) {
            std::vector<vec3> p = {vec3(0, t.type->crown * 0.35f, 0), vec3(0, -0.5f, 0),
                                   r.top * vec3(1, 1, 1)};
            for (int k = 1; k <= 6; ++k)
                p.push_back(glm::mix(r.top, r.apex, upto * k / 6.0f));
            return p;
        };
        auto canalSet = [&](const std::string& suffix, const RootAxis& r) {
            child("_kanal" + suffix, b.Mesh(key + "_kanal" + suffix, [&] {
                MeshData m = One("wurzelkanal");
                AddTube(
                    m, 0, canalPath(r, 0.97f), [](float s) { return 0.45f - 0.25f * s; }, 8);
                m.ComputeNormals(true);
                return m;
            }));
            child("_kanal_Fuellung" + suffix, b.Mesh(key + "_kanal_Fuellung" + suffix, [&] {
                MeshData m = One("wurzelfuellung");
                AddTube(
                    m, 0, canalPath(r, 0.92f), [](float s) { return 0.55f - 0.25f * s; }, 8);
                m.ComputeNormals(true);
                return m;
            }));
            child("_kanal_Fuellung_halb" + suffix, b.Mesh(key + "_kanal_Fuellung_halb" + suffix, [&] {
                MeshData m = One("wurzelfuellung");
                AddTube(
                    m, 0, canalPath(r, 0.5f), [](float s) { return 0.55f - 0.15f * s; }, 8);
                m.ComputeNormals(true);
                return m;
            }));
        };
        if (canals.empty()) canalSet("", roots.front());
        for (char c : canals)
            canalSet(std::string("_") + c, rootAxis(c));
        child("_Root_a1", b.Mesh(key + "_Root_a1", [&] {
            MeshData m = One(toothMat);
            const float L = TrunkLength(t);
            GridSpec g;
            g.nu = 32;
            g.nv = 5;
            g.position = [&](int i, int j) {
                float th = 2 * kPi * i / 32;
                if (j == 0) return vec3(0, -L, 0);
                if (j == 5) return vec3(0, 0.2f, 0);
                float y = -L + L * (j - 1) / 3.0f;
                vec3 p = CrownSide(t, th, 0) * (1.03f - 0.12f * (-y / L));
                p.y = y;
                return p;
            };
            g.uv = [&](int i, int j, int) { return RootBox().At(float(i) / 32, float(j) / 5); };
            g.slotOf = [](int, int) { return 0; };
            g.outward = [](vec3 p) {
                return glm::length(vec3(p.x, 0, p.z)) > 0.1f ? vec3(p.x, 0, p.z) : vec3(0, p.y, 0);
            };
            AddGrid(m, g);
            m.ComputeNormals(true);
            return m;
        }));
        for (char c : parts) {
            RootAxis r = rootAxis(c);
            vec3 top = roots.size() == 1 ? vec3(0, -TrunkLength(t), 0) : r.top;
            vec3 mid = glm::mix(top, r.apex, 0.5f);
            auto part = [&](vec3 a0, vec3 a1, float r0, float r1, const std::string& suffix) {
                child(suffix, b.Mesh(key + suffix, [&] {
                    MeshData m = One(toothMat);
                    std::vector<vec3> path;
                    for (int k = 0; k <= 4; ++k)
                        path.push_back(glm::mix(a0, a1, k / 4.0f));
                    AddTube(
                        m, 0, path, [&](float s) { return (r0 + (r1 - r0) * s) * 1.04f; }, 16, RootBox());
                    m.ComputeNormals(true);
                    return m;
                }));
            };
            float r0 = roots.size() == 1 ? std::min(t.type->width, t.type->depth) * 0.3f : r.radius;
            part(top, mid, r0, r0 * 0.65f, std::string("_Root_") + c + "2");
            part(mid, r.apex, r0 * 0.65f, 0.25f, std::string("_Root_") + c + "3");
            child(std::string("_apical_") + c, b.Mesh(key + "_apical_" + c, [&] {
                MeshData m = One("apical");
                vec3 dir = glm::normalize(r.apex - top);
                AddEllipsoid(m, 0, r.apex + dir * 0.6f, vec3(1.9f), 14, 9);
                m.ComputeNormals(true);
                return m;
            }));
        }
    }
}

// Connections between neighbouring teeth, bars, palate plates, prostheses and splints.
void AddConnections(Builder& b, const Jaws& jaws) {
    // These parts span more than one tooth, so they are built in jaw space and hang directly below
    // the gum of their jaw, which carries them along when the jaw moves. All of them start hidden.
    const int upperGum = jaws.upperGum, lowerGum = jaws.lowerGum;

    for (int jaw = 0; jaw < 2; ++jaw) {
        const bool upper = jaw == 0;
        const int gum = upper ? upperGum : lowerGum;
        auto row = Row(upper);
        // 16 teeth have 15 gaps; gap p lies between entries p and p + 1.
        for (int p = 0; p < 15; ++p) {
            const ToothPlace& A = *row[p];
            const ToothPlace& B = *row[p + 1];
            // A gap is named after its tooth further from the midline, and the midline gap after
            // 11 or 31. In the upper jaw gap 0 is 18, gap 7 is 11 and gap 8 is 22, so nothing is
            // named after 21 or 41.
            const std::string bearer = (p <= 7 ? A : B).fdi;
            vec3 c = (CrownPoint(A, 0.5f) + CrownPoint(B, 0.5f)) * 0.5f;
            vec3 o = glm::normalize(A.outward + B.outward);
            vec3 along = glm::normalize(CrownPoint(B, 0.5f) - CrownPoint(A, 0.5f));
            // Frame in the middle of the gap with Z pointing out of the mouth, so a negative z in
            // the meshes below means the inner side.
            Pose pose{c, glm::quatLookAtLH(o, vec3(0, 1, 0))};
            int br = b.Mesh("Bridge_" + bearer, [&] {
                MeshData m = One("zahn");
                AddEllipsoid(m, 0, {0, 0, 0}, {1.6f, 2.4f, 1.8f}, 14, 8, pose);
                m.ComputeNormals(true);
                return m;
            });
            int ml = b.Mesh("maryland_" + bearer, [&] {
                MeshData m = One("metal");
                // bonded to the lingual faces of the two crowns at mid height
                const float lingual =
                    -(CrownSide(A, 1.5f * kPi, 0.5f).z + CrownSide(B, 1.5f * kPi, 0.5f).z) / 2 + 0.35f;
                AddBox(m, 0, {0, 0, -lingual}, {2.2f, 1.6f, 0.35f}, pose);
                m.ComputeNormals(false);
                return m;
            });
            int ad = b.Mesh("adhesive_" + bearer, [&] {
                MeshData m = One("metal");
                // Three points behind the two crowns, at half their average depth; the middle one
                // lies 0.4 further in, which bows the bar slightly around the contact.
                std::vector<vec3> path = {c - along * 2.5f - o * ((A.type->depth + B.type->depth) / 4),
                                          c - o * ((A.type->depth + B.type->depth) / 4 + 0.4f),
                                          c + along * 2.5f - o * ((A.type->depth + B.type->depth) / 4)};
                AddTube(
                    m, 0, path, [](float) { return 0.7f; }, 10);
                m.ComputeNormals(true);
                return m;
            });
            b.JawNode(bearer + "_Bridge", gum, br, Hidden());
            b.JawNode(bearer + "_maryland", gum, ml, Hidden());
            b.JawNode(bearer + "_Connect_AdhesivBridge", gum, ad, Hidden());
        }
        // Model-cast connectors, one per tooth, on the inner side at the gum line.
        for (auto* t : row) {
            int mc = b.Mesh("modellconnect_" + t->fdi, [&] {
                MeshData m = One("metal");
                // 0.55 of the width to each side is slightly more than half, so the pieces of
                // neighbouring teeth overlap and look like one plate when both are shown.
                float s0 = t->archS - t->type->width * 0.55f, s1 = t->archS + t->type->width * 0.55f;
                std::vector<vec3> path;
                for (int k = 0; k < 6; ++k) {
                    float s = s0 + (s1 - s0) * k / 5;
                    vec3 c = ArchPoint(upper, s) - ArchOutward(upper, s) * (t->type->depth / 2 + 1.6f);
                    c.y = GumAt(upper, s).neckY + (upper ? 1.5f : -1.5f);
                    path.push_back(c);
                }
                AddTube(
                    m, 0, path, [](float) { return 1.6f; }, 10, {0, 0, 1, 1}, {0, 1, 0}, 1.0f, 0.35f);
                m.ComputeNormals(false);
                return m;
            });
            b.JawNode(t->fdi + "_modell_connect", gum, mc, Hidden());
            for (int side = 0; side < 2; ++side) {
                const bool mesial = side == 0;
                int bc = b.Mesh("bind_" + t->fdi + (mesial ? "m" : "d"), [&] {
                    MeshData m = One("metal");
                    // Mesial means towards arch position 0, so the sign depends on the half of the
                    // jaw. A tooth 10 wide at 20 gets its mesial part at 14.1 and its distal one
                    // at 25.9; at -20 the signs turn round.
                    float ds =
                        (t->type->width / 2 + 0.9f) * (mesial ? -1.f : 1.f) * (t->archS >= 0 ? 1.f : -1.f);
                    float s = t->archS + ds;
                    vec3 c = ArchPoint(upper, s);
                    c.y = t->neck.y + (upper ? -1.8f : 1.8f);
                    AddBox(m, 0, c, {0.9f, 1.4f, 1.2f}, {});
                    m.ComputeNormals(false);
                    return m;
                });
                b.JawNode(t->fdi + (mesial ? "_bind_connect_mesial" : "_bind_connect_distal"), gum, bc,
                          Hidden());
            }
            // Marker toward the midline.
            if (t->fdi != "21" && t->fdi != "41") {
                int mk = b.Mesh("9er_" + t->fdi, [&] {
                    MeshData m = One("marker");
                    float ds = (t->type->width / 2 + 0.05f) * (t->archS >= 0 ? -1.f : 1.f);
                    // For the central incisors the marker goes exactly to arch position 0 instead
                    // of to the edge of the tooth.
                    if (t->position == 1) ds = -t->archS;
                    vec3 c = ArchPoint(upper, t->archS + ds) +
                             ArchOutward(upper, t->archS + ds) * (t->type->depth / 2 + 0.8f);
                    // The stick runs from 4 on the root side of the neck to 2 beyond the biting
                    // edge, where the ball sits; the signs turn round for the lower jaw.
                    float y0 = t->neck.y + (upper ? 4.f : -4.f),
                          y1 = t->neck.y - (upper ? t->type->crown + 2 : -(t->type->crown + 2));
                    AddTube(
                        m, 0, {vec3(c.x, y0, c.z), vec3(c.x, y1, c.z)}, [](float) { return 0.45f; }, 10);
                    AddEllipsoid(m, 0, vec3(c.x, y1, c.z), vec3(0.9f), 10, 6);
                    m.ComputeNormals(true);
                    return m;
                });
                b.JawNode(t->fdi + "_9er", gum, mk, Hidden());
            }
        }
        // Markers behind the last molars.
        for (int q : upper ? std::array<int, 2>{1, 2} : std::array<int, 2>{3, 4}) {
            // There is no tooth 9, so the marker is placed by the last molar, q8, and named after
            // the position behind it, as in 19_9er.
            const ToothPlace& t = Tooth(std::to_string(q) + "8");
            std::string name = std::to_string(q) + "9_9er";
            int mk = b.Mesh("9er_" + name, [&] {
                MeshData m = One("marker");
                // Here the offset points away from the midline, unlike that of the markers above:
                // half the tooth's width plus 1 further back.
                float s = t.archS + (t.type->width / 2 + 1.0f) * (t.archS >= 0 ? 1.f : -1.f);
                vec3 c = ArchPoint(upper, s);
                float y0 = t.neck.y + (upper ? 4.f : -4.f),
                      y1 = t.neck.y - (upper ? t.type->crown + 2 : -(t.type->crown + 2));
                AddTube(
                    m, 0, {vec3(c.x, y0, c.z), vec3(c.x, y1, c.z)}, [](float) { return 0.45f; }, 10);
                AddEllipsoid(m, 0, vec3(c.x, y1, c.z), vec3(0.9f), 10, 6);
                m.ComputeNormals(true);
                return m;
            });
            b.JawNode(name, gum, mk, Hidden());
        }
    }
    // Bars.
    for (auto pair : kBarPairs) {
        std::string p(pair);
        // The pair is read as two digits, one separating character and two digits; the bar belongs
        // to the jaw of the first tooth.
        const ToothPlace& A = Tooth(p.substr(0, 2));
        const ToothPlace& B = Tooth(p.substr(3, 2));
        int mesh = b.Mesh("Steg_" + p, [&] {
            MeshData m = One("gold");
            auto path = ArchPath(A, B, 1.2f, 0.3f, 24);
            AddTube(
                m, 0, path, [](float) { return 1.3f; }, 12, {0, 0, 1, 1}, {0, 1, 0}, 1.5f, 1.0f);
            m.ComputeNormals(true);
            return m;
        });
        b.JawNode("Steg_" + p, A.upper ? upperGum : lowerGum, mesh, Hidden());
    }
    // Palate plates (odd: upper palate, even: lower lingual plates and bars).
    for (int k = 1; k <= 10; ++k) {
        const bool upper = (k % 2) == 1;
        char name[32];
        std::snprintf(name, sizeof name, "modell_connect%02d", k);
        int mesh = b.Mesh(name, [&] {
            MeshData m = One("metal");
            const float E = ArchEnd(upper);
            if (upper) {
                // a plate over part of the palate: full, horseshoe, strap, ring, narrow bar
                float s0 = 0, s1 = E - 4, r0 = 0, r1 = 1;
                if (k == 3) r0 = 0, r1 = 0.3f;
                if (k == 5) s0 = 22, s1 = 38;
                if (k == 7) s0 = 14, s1 = 42;
                if (k == 9) s0 = 30, s1 = 36;
                // The horseshoe consists of two strips: the first covers 0 to 0.3 across, the
                // second is its mirror image at 1 to 0.7.
                for (int half = 0; half < (k == 3 ? 2 : 1); ++half) {
                    GridSpec g;
                    g.nu = 14;
                    g.nv = 24;
                    g.position = [&](int i, int j) {
                        float s = s0 + (s1 - s0) * j / 24;
                        float r = r0 + (r1 - r0) * i / 14;
                        if (half == 1) r = 1 - r;
                        // Loop parameter 0.62 lies on the inner wall, two fifths of the way from
                        // its top to the margin. The mirrored point at -s is the other end of the
                        // row.
                        vec3 a = GumSurface(true, s, 0.62f, E).p, bb = GumSurface(true, -s, 0.62f, E).p;
                        vec3 p = glm::mix(a, bb, r);
                        // The same vault as in BuildGum's palate, set 0.6 lower so that the plate
                        // lies on the mouth side. If the vault's height or ramp changes there, it
                        // has to change here too.
                        p.y += 9.0f * std::sin(kPi * r) * Smooth(0, 22, s) - 0.6f;
                        return p;
                    };
                    g.uv = [](int i, int j, int) { return vec2(i / 14.f, j / 24.f); };
                    g.slotOf = [](int, int) { return 0; };
                    g.outward = [](vec3) { return vec3(0, -1, 0); };
                    AddGrid(m, g);
                }
            } else {
                // Plate 8 is the short one, from 34 to 44; the others reach from molar to molar.
                const ToothPlace& A = Tooth(k == 8 ? "34" : "37");
                const ToothPlace& B = Tooth(k == 8 ? "44" : "47");
                float depth = k == 4 ? 7.0f : (k == 10 ? 9.0f : 8.0f);
                // The negative lift puts the path on the root side of the necks, 7 below them for
                // plate 4, and the inset moves it in from the arch line towards the tongue.
                auto path = ArchPath(A, B, -depth, 6.0f + (k == 6 ? 2.0f : 0.0f), 30);
                float radius = k == 4 ? 4.0f : 2.2f;
                AddTube(
                    m, 0, path, [radius](float) { return radius; }, 12, {0, 0, 1, 1}, {0, 1, 0}, 1.0f, 0.35f);
            }
            m.ComputeNormals(true);
            return m;
        });
        b.JawNode(name, upper ? upperGum : lowerGum, mesh, Hidden());
    }
    // Prostheses and splints.
    {
        // Joins the crowns of a jaw, or of one half of it, into one mesh. The same material goes
        // into all three slots, and each crown is moved by its tooth's content pose from the
        // tooth's frame to jaw space.
        auto teethRow = [&](bool upper, const std::string& mat, bool leftHalf, bool rightHalf) {
            MeshData m = One(mat);
            for (auto& t : Teeth()) {
                if (t.upper != upper) continue;
                // The halves split at arch position 0: negative positions belong to the left flag,
                // the others to the right one.
                if ((t.archS < 0 && !leftHalf) || (t.archS >= 0 && !rightHalf)) continue;
                MeshData c = BuildCrown(t, {mat, mat, mat}, 1.0f);
                m.Append(c, t.content);
            }
            return m;
        };
        auto base = [&](bool upper) {
            MeshData m = One("prothese_rosa");
            // The base lies over the gum a little thicker than the gum on every side, so that the gum
            // beneath never shows through it.
            MeshData base = BuildGum(upper, "prothese_rosa");
            for (size_t v = 0; v < base.pos.size(); ++v)
                base.pos[v] += base.nrm[v] * 0.6f;
            m.Append(base, Pose{{0, upper ? -0.3f : 0.3f, 0}, quat(1, 0, 0, 0)});
            // BuildGum also makes the recession channels. The denture base keeps its shape when
            // the gum recedes, so they are removed.
            m.targets.clear();
            return m;
        };
        int p0 = b.Mesh("TP_U0", [&] { return base(true); });
        int p1 = b.Mesh("TP_U1", [&] { return teethRow(true, "prothese_zahn", false, true); });
        int p2 = b.Mesh("TP_U2", [&] { return teethRow(true, "prothese_zahn", true, false); });
        int pl = b.Mesh("TP_L", [&] {
            MeshData m = base(false);
            m.Append(teethRow(false, "prothese_zahn", true, true));
            return m;
        });
        b.JawNode("TotalProthese_UpperGum_MeshPart0", upperGum, p0, Hidden());
        b.JawNode("TotalProthese_UpperGum_MeshPart1", upperGum, p1, Hidden());
        b.JawNode("TotalProthese_UpperGum_MeshPart2", upperGum, p2, Hidden());
        b.JawNode("TotalProthese_LowerGum", lowerGum, pl, Hidden());
        int mg0 = b.Mesh("TPM_U0", [&] { return base(true); });
        int mg1 = b.Mesh("TPM_U1", [&] { return teethRow(true, "prothese_zahn", true, true); });
        int mgl = b.Mesh("TPM_L", [&] { return base(false); });
        b.JawNode("TotalProthese_Modellguss_UpperGum_MeshPart0", upperGum, mg0, Hidden());
        b.JawNode("TotalProthese_Modellguss_UpperGum_MeshPart1", upperGum, mg1, Hidden());
        b.JawNode("TotalProthese_Modellguss_LowerGum", lowerGum, mgl, Hidden());
        // The splint uses the same crowns at 1.18 instead of 1.0, so that its shell surrounds the
        // teeth, in the transparent material.
        auto splint = [&](bool upper) {
            MeshData m = One("schiene");
            for (auto& t : Teeth()) {
                if (t.upper != upper) continue;
                MeshData c = BuildCrown(t, {"schiene", "schiene", "schiene"}, 1.18f);
                m.Append(c, t.content);
            }
            return m;
        };
        b.JawNode("Oberbissschiene", upperGum, b.Mesh("Oberbissschiene", [&] { return splint(true); }),
                  Hidden());
        b.JawNode("Unterbissschiene", lowerGum, b.Mesh("Unterbissschiene", [&] { return splint(false); }),
                  Hidden());
    }
}

// The tongue, the two heads, the cameras and the jaw's opening.
void AddTongueHeadsAndCameras(Builder& b, const Jaws& jaws) {
    GlbWriter& w = b.w;
    const int ivories = jaws.ivories, lowerGum = jaws.lowerGum;

    {
        int tongue = b.Mesh("Tongue", [] { return BuildTongue(); });
        // The tongue hangs below the lower gum and so goes down with the jaw, but its Default
        // layer keeps it out of the second camera's view.
        b.JawNode("Tongue", lowerGum, tongue, Shown("Default"));
        CountVisible(b, tongue);
    }
    // The folded view's centre: the upper jaw's pivot.
    b.Node("Rotation180", ivories, Pose{kUpperGumInJaw.p, quat(1, 0, 0, 0)}, -1, Shown());
    // Orbit centre of the default view: the middle of the closed denture.
    b.Node("CameraTarget", -1, Pose{IvoriesPose().Apply(vec3(0, 0, 2)), quat(1, 0, 0, 0)}, -1,
           Shown("Default"));

    // Both heads stand at the scene root and do not move with the denture. The man is visible at
    // the start, the woman and her hair are not, so only his triangles are counted.
    for (int woman = 0; woman < 2; ++woman) {
        HeadMeshes hm = BuildHead(woman == 1);
        hm.head.name = woman ? "woman_head" : "man_head";
        int headMesh = w.AddMesh(hm.head);
        ojson ex = Shown("Default");
        if (woman) ex["rendererEnabled"] = false;
        int head = b.Node(hm.head.name, -1, Pose{}, headMesh, ex);
        if (!woman) CountVisible(b, headMesh);
        if (woman) {
            hm.hair.name = "Hair";
            int hairMesh = w.AddMesh(hm.hair);
            // The hair is a child of the woman's head but has a renderer of its own, which must be
            // switched along with hers.
            b.Node("Hair", head, Pose{}, hairMesh, Hidden("Default"));
        }
    }

    {
        ojson cam = {{"tag", "MainCamera"},
                     {"layer", "Default"},
                     {"camera",
                      {{"fieldOfView", 60},
                       {"nearClipPlane", 1.0},
                       {"farClipPlane", 3000.0},
                       {"cullingMask", {"Default", "Ivories"}},
                       {"clearFlags", "SolidColor"},
                       {"backgroundColor", {0.16, 0.2, 0.26, 1.0}},
                       {"depth", 0}}}};
        int main = b.Node("MainCamera", -1, Pose{{0, 0, -118}, quat(1, 0, 0, 0)}, -1, cam);
        ojson second = {{"layer", "Default"},
                        {"camera",
                         {{"fieldOfView", 60},
                          {"nearClipPlane", 1.0},
                          {"farClipPlane", 3000.0},
                          {"cullingMask", {"Ivories"}},
                          {"clearFlags", "SolidColor"},
                          {"backgroundColor", {0.16, 0.2, 0.26, 1.0}},
                          {"depth", -1},
                          {"enabled", false}}}};
        // As a child with no offset it follows the main camera. It sees only the Ivories layer,
        // has the lower depth and starts disabled.
        b.Node("SecondCam", main, Pose{}, -1, second);
        // The 3D screen's wait picture is the app's busy mark, the same as the loading scene's.
        ojson wait = {{"layer", "Default"},
                      {"overlay", {{"texture", "Logo/busy"}, {"enabled", false}, {"keepAspect", true}}}};
        b.Node("warten", -1, Pose{}, -1, wait);
    }

    // The jaw opens about its joint: 0 degrees at time 0, 30 degrees at 1 s.
    {
        // The clip turns only the lower gum's pivot; its position stays at the joint, and
        // everything below it follows. The first key equals the rest rotation, so the start of the
        // clip is the closed mouth.
        GltfChannel c;
        c.node = lowerGum;
        c.path = "rotation";
        for (int k = 0; k <= 4; ++k) {
            float t = k / 4.0f;
            // Five keys a quarter of a second apart give equal steps: for 30 degrees they are 0,
            // 7.5, 15, 22.5 and 30.
            quat q = Euler({kMouthOpenDegrees * t, 0, 0});
            c.times.push_back(t);
            c.values.push_back({q.x, q.y, q.z, q.w});
        }
        w.AddAnimation("MouthOpen", {c});
    }
}

// Builds the whole scene into w and returns its figures. The frame nodes must come before the
// three steps, which hang their objects below them and read their jaw poses.
SceneStats BuildScene(GlbWriter& w) {
    AddMaterials(w);
    Builder b{w, {}, {}, {}};
    Jaws jaws{};
    jaws.ivories = b.Node("Ivories", -1, IvoriesPose(), -1, Shown());
    // Node() stored the half turn of Ivories here. It has to be replaced before the gums are
    // added, because their poses, and through them those of all objects below, are derived from
    // this entry.
    b.jawPose[jaws.ivories] = Pose{}; // jaw space is Ivories' own frame
    jaws.upperGum = b.Node("UpperGum", jaws.ivories, kUpperGumInJaw, -1, Shown());
    jaws.lowerGum = b.Node("LowerGum", jaws.ivories, kLowerGumInJaw, -1, Shown());
    jaws.upperTeeth = b.Node("UpperTeeth", jaws.upperGum, kTeethInGum, -1, Shown());
    jaws.lowerTeeth = b.Node("LowerTeeth", jaws.lowerGum, kTeethInGum, -1, Shown());

    AddGumsAndTeeth(b, jaws);
    AddConnections(b, jaws);
    AddTongueHeadsAndCameras(b, jaws);

    // Taken from the writer at the end, so nodes and meshes added without the cache, such as the
    // heads, are counted too.
    b.stats.nodes = w.nodeCount();
    b.stats.meshes = w.meshCount();
    return b.stats;
}

} // namespace assetgen
