// The dentition: tooth types by jaw position, their places along the two arches, and the shapes of
// every tooth state object. Lengths are millimetres.
//
// Frames. "Jaw space" is the frame of the group "Ivories": the patient looks along +Z, +X is the
// patient's right, +Y up, the occlusal plane is y = 0. A tooth's "content frame" has its origin at the
// centre of the cemento-enamel junction (the neck), +Y along the long axis towards the biting edge,
// +Z outwards (labial / buccal) and +X along the arch.
#pragma once

#include "Geometry.h"

#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct ToothType {
    float width; // mesio-distal, at the contact points
    float depth; // bucco-lingual
    float crown; // neck to cusp tip
    float root;  // neck to apex
    int cusps;   // 0 incisal edge, 1 canine tip, 2 premolar, 4 upper molar, 5 lower molar
    float incl;  // labial crown inclination, degrees
};

const ToothType& TypeOf(bool upper, int position);

struct ToothPlace {
    std::string fdi;
    int slot = 0, quadrant = 1, position = 1;
    bool upper = true;
    float archS = 0;      // signed arc length along the arch centre line (+: patient's right)
    vec3 neck;            // neck centre in jaw space
    vec3 outward;         // horizontal outward normal of the arch
    Pose content;         // content frame in jaw space
    float mesialSign = 1; // +1 when the content frame's +X points mesially
    float yaw = 0;        // the yaw of Euler(incl, yaw, 0) that builds the content frame
    const ToothType* type = nullptr;
};

// 32 places in slot order (11..18, 21..28, 31..38, 41..48).
const std::vector<ToothPlace>& Teeth();
const ToothPlace& Tooth(const std::string& fdi);

// The arch centre line at signed arc length s (upper or lower), at the height of the necks.
vec3 ArchPoint(bool upper, float s);
vec3 ArchOutward(bool upper, float s);
float ArchEnd(bool upper); // |s| behind the last molar

// Material slot layout of the healthy, prepared and abraded tooth models: the surface table row of a
// jaw position (front, back, inner, outer, top) and the five slots that form the root.
struct SlotLayout {
    std::array<int, 5> surface; // side codes 0..4
    std::array<int, 5> root;    // includes 6, the non-surface slot
};
SlotLayout LayoutOf(bool upper, int position);

// Texture-space boxes of the five surfaces and the root on the shared tooth textures (u, v up).
UvBox SurfaceBox(int side); // 0 front (mesial), 1 back (distal), 2 inner, 3 outer, 4 top
UvBox RootBox();

enum class ToothModel { Master, Preparation, Abrasion };
// The ten-slot tooth model; every slot is named toothMaterial.
MeshData BuildToothModel(const ToothPlace& t, ToothModel kind, const std::string& toothMaterial);
// Crown shell with the slots named "zahn", "zahnhals", "verblendung" in the given order.
MeshData BuildCrown(const ToothPlace& t, const std::array<std::string, 3>& order, float scale = 1.04f,
                    float halfSide = 0);
// Half of the tooth model (mesial half when mesial is set) with its cut face.
MeshData BuildHalf(const ToothPlace& t, bool mesial, const std::string& material);
// The crown alone, shrunk a little: the ghost of a missing tooth.
MeshData BuildGhost(const ToothPlace& t, const std::string& material);

// Root geometry: roots a, b, c of a tooth, each from the furcation to its apex in the content frame.
struct RootAxis {
    char letter;
    vec3 top, apex;
    float radius;
};
std::vector<RootAxis> RootsOf(const ToothPlace& t);
float TrunkLength(const ToothPlace& t);
// Root letters that exist for canals, for root parts and for lesions.
std::string CanalLetters(const ToothPlace& t); // "" for single canal teeth
std::string PartLetters(const ToothPlace& t);  // always starts with 'a'

// Rise of the cemento-enamel junction above the neck centre (towards the biting edge) at angle th: the
// line curves up on the proximal sides, most in the front teeth; and that rise on one proximal side.
float CejRise(const ToothPlace& t, float th);
float CejProximal(bool upper, int position, bool mesial);
// Sideways offset of a root's axis at relative depth u (0 neck .. 1 apex): the apical third bends
// distally.
float RootBend(const ToothPlace& t, float u);

// Cross-section of the crown at relative height v (0 neck .. 1 rim) and angle th: point in the
// content frame without the cap.
vec3 CrownSide(const ToothPlace& t, float th, float v, float scale = 1);

} // namespace assetgen
