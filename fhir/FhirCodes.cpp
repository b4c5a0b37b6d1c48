/*
 * Translates between the program's own numbers for tooth states, materials, surfaces, jaws and
 * view settings and the code strings a findings bundle carries. Tooth states, materials and view
 * settings come from constant tables, searched from the top in both directions except for a
 * material number, which indexes its table directly; surfaces and jaws are spelled out as
 * branches. The functions keep no mutable state and need no set-up or call order. An input without
 * a match gives nullptr or an empty optional, never a default entry, so each caller decides what
 * an unknown code means. The one exception is the jaw written from a bool, which has no unknown
 * case.
 */
#include "fhir/FhirCodes.h"

#include <array>

namespace sarnevo::fhir {

namespace {
using K = Kind;

// clang-format off
constexpr std::array kToothStates = {
    // Tooth objects (ObjIndex).
    ToothStateCode{{"healthy-tooth", "Natural tooth"}, K::Object, 0},
    ToothStateCode{{"missing-tooth", "Missing tooth (gap)"}, K::Object, 1, &kSctToothAbsent, false, false, true},
    ToothStateCode{{"abraded-tooth", "Abraded tooth"}, K::Object, 2, nullptr, false, false, true},
    ToothStateCode{{"prepared-stump", "Prepared stump"}, K::Object, 3, nullptr, false, false, true},
    ToothStateCode{{"crown", "Crown"}, K::Object, 4, &kSctCrown},
    ToothStateCode{{"crown-ceramic-shoulder", "Crown with ceramic shoulder"}, K::Object, 5, &kSctCrown},
    ToothStateCode{{"bridge-unit", "Bridge unit"}, K::Object, 6, nullptr, false, true},
    ToothStateCode{{"adhesive-bridge-unit", "Adhesive bridge unit"}, K::Object, 7, nullptr, false, true},
    ToothStateCode{{"crown-hemisection-mesial", "Crown on the mesial half of a hemisected tooth"}, K::Object, 8, &kSctCrown, false, false, true},
    ToothStateCode{{"crown-hemisection-distal", "Crown on the distal half of a hemisected tooth"}, K::Object, 9, &kSctCrown, false, false, true},
    ToothStateCode{{"bridge-unit-hemisection-mesial", "Bridge unit on the mesial half of a hemisected tooth"}, K::Object, 10, nullptr, false, true, true},
    ToothStateCode{{"bridge-unit-hemisection-distal", "Bridge unit on the distal half of a hemisected tooth"}, K::Object, 11, nullptr, false, true, true},
    ToothStateCode{{"replaced-tooth", "Replaced tooth (pontic)"}, K::Object, 12, nullptr, false, true, true},
    ToothStateCode{{"bar-attachment-mesial", "Bar attachment, mesial"}, K::Object, 13, nullptr, false, true},
    ToothStateCode{{"bar-attachment-distal", "Bar attachment, distal"}, K::Object, 14, nullptr, false, true},
    ToothStateCode{{"rss-attachment", "RSS attachment"}, K::Object, 15, nullptr, false, true},
    ToothStateCode{{"bent-clasp-one-arm-mesial", "Bent one-arm clasp, mesial"}, K::Object, 16, nullptr, false, true},
    ToothStateCode{{"bent-clasp-one-arm-distal", "Bent one-arm clasp, distal"}, K::Object, 17, nullptr, false, true},
    ToothStateCode{{"cast-clasp-one-arm-mesial", "Cast one-arm clasp, mesial"}, K::Object, 18, nullptr, false, true},
    ToothStateCode{{"cast-clasp-one-arm-distal", "Cast one-arm clasp, distal"}, K::Object, 19, nullptr, false, true},
    ToothStateCode{{"cast-clasp-two-arm-mesial", "Cast two-arm clasp, mesial"}, K::Object, 20, nullptr, false, true},
    ToothStateCode{{"cast-clasp-two-arm-distal", "Cast two-arm clasp, distal"}, K::Object, 21, nullptr, false, true},
    ToothStateCode{{"root-post-cap", "Root post cap"}, K::Object, 22, nullptr, false, true},
    ToothStateCode{{"post-build-up", "Post build-up"}, K::Object, 23, nullptr, false, true},
    ToothStateCode{{"screw-implant-one-stage-short", "Screw implant, one-stage, short"}, K::Object, 24, nullptr, false, true, true},
    ToothStateCode{{"screw-implant-one-stage-medium", "Screw implant, one-stage, medium"}, K::Object, 25, nullptr, false, true, true},
    ToothStateCode{{"screw-implant-one-stage-long", "Screw implant, one-stage, long"}, K::Object, 26, nullptr, false, true, true},
    ToothStateCode{{"screw-implant-two-stage-short", "Screw implant, two-stage, short"}, K::Object, 27, nullptr, false, true, true},
    ToothStateCode{{"screw-implant-two-stage-medium", "Screw implant, two-stage, medium"}, K::Object, 28, nullptr, false, true, true},
    ToothStateCode{{"screw-implant-two-stage-long", "Screw implant, two-stage, long"}, K::Object, 29, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-one-stage-short", "Cylinder implant, one-stage, short"}, K::Object, 30, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-one-stage-medium", "Cylinder implant, one-stage, medium"}, K::Object, 31, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-one-stage-long", "Cylinder implant, one-stage, long"}, K::Object, 32, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-two-stage-short", "Cylinder implant, two-stage, short"}, K::Object, 33, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-two-stage-medium", "Cylinder implant, two-stage, medium"}, K::Object, 34, nullptr, false, true, true},
    ToothStateCode{{"cylinder-implant-two-stage-long", "Cylinder implant, two-stage, long"}, K::Object, 35, nullptr, false, true, true},
    ToothStateCode{{"abutment-crown", "Implant abutment for a crown"}, K::Object, 36, nullptr, false, true},
    ToothStateCode{{"abutment-bar", "Implant abutment for a bar"}, K::Object, 37, nullptr, false, true},
    ToothStateCode{{"abutment-ball-head", "Implant abutment with ball-head attachment"}, K::Object, 38, nullptr, false, true},
    ToothStateCode{{"bracket-outer", "Orthodontic bracket, outer side"}, K::Object, 39, nullptr, false, true},
    ToothStateCode{{"bracket-inner", "Orthodontic bracket, inner side"}, K::Object, 40, nullptr, false, true},
    ToothStateCode{{"double-bracket-outer", "Double bracket, outer side"}, K::Object, 41, nullptr, false, true},
    ToothStateCode{{"double-bracket-inner", "Double bracket, inner side"}, K::Object, 42, nullptr, false, true},
    ToothStateCode{{"band-outer-mesial", "Orthodontic band, outer side"}, K::Object, 43, nullptr, false, true},
    ToothStateCode{{"band-inner-mesial", "Orthodontic band, inner side"}, K::Object, 44, nullptr, false, true},
    ToothStateCode{{"band-outer-distal", "Orthodontic band, outer side, distal"}, K::Object, 45, nullptr, false, true},
    ToothStateCode{{"band-inner-distal", "Orthodontic band, inner side, distal"}, K::Object, 46, nullptr, false, true},
    // Roots (RootAktion).
    ToothStateCode{{"root-standard", "Root as delivered"}, K::Root, 0},
    ToothStateCode{{"root-filling-intact", "Intact root filling"}, K::Root, 1},
    ToothStateCode{{"root-filling-incomplete", "Incomplete root filling"}, K::Root, 2},
    ToothStateCode{{"root-tip-resected", "Resected root tip"}, K::Root, 3},
    ToothStateCode{{"root-remnant", "Root remnant"}, K::Root, 4, &kSctRetainedRoot},
    ToothStateCode{{"apical-lesion", "Apical lesion"}, K::Root, 5, &kSctApicalPeriodontitis, true},
    // Other findings at one tooth.
    ToothStateCode{{"surface-plot", "Painted tooth surface"}, K::Plot, 0},
    ToothStateCode{{"tooth-label", "Label at a tooth"}, K::Label, 0},
    ToothStateCode{{"tooth-elevated", "Tooth raised or lowered"}, K::Elevation, 0},
    ToothStateCode{{"tooth-moved", "Tooth moved into another tooth's place"}, K::Move, 0},
    ToothStateCode{{"tooth-tipped", "Tooth tipped"}, K::Tip, 0},
    ToothStateCode{{"gum-recession", "Gum recession at a tooth"}, K::Recession, 0, &kSctGingivalRecession, true},
    ToothStateCode{{"space-marker", "Marker beside a tooth"}, K::Marker, 0},
    ToothStateCode{{"tooth-hidden", "Tooth not shown"}, K::Hidden, 0},
    // Connections between teeth (ConnectArt).
    ToothStateCode{{"adhesive-bridge", "Adhesive bridge"}, K::Connection, 0, nullptr, false, true},
    ToothStateCode{{"maryland-bridge", "Maryland bridge"}, K::Connection, 1, nullptr, false, true},
    ToothStateCode{{"splinting", "Splinting"}, K::Connection, 2, nullptr, false, true},
    ToothStateCode{{"model-cast", "Model cast"}, K::Connection, 3, nullptr, false, true},
    ToothStateCode{{"bar", "Bar"}, K::Connection, 4, nullptr, false, true},
    // Full appliances (ProthesenArt).
    ToothStateCode{{"full-denture", "Full denture"}, K::Appliance, 0, nullptr, false, true},
    ToothStateCode{{"bite-splint", "Bite splint"}, K::Appliance, 1, nullptr, false, true},
    // Gums (DyeGumsAktion).
    ToothStateCode{{"gums-standard", "Gums as delivered"}, K::GumColour, 0},
    ToothStateCode{{"gums-oral-disease", "Gums coloured for oral disease"}, K::GumColour, 1},
    ToothStateCode{{"gums-oral-disease-symbolic", "Gums coloured for oral disease, symbolic colours"}, K::GumColour, 2},
    // The examination that holds the current findings.
    ToothStateCode{{"dental-findings", "Dental findings"}, K::FindingsPanel, 0},
};

// A material's number is its row position here, counted from 0: "gold" is 9 and "model-cast-resin"
// is 39. The rows don't show their number, so inserting, removing or sorting rows renumbers
// everything after that point, and both lookups would then pair old numbers with other materials.
// Append new rows at the end and raise the 40 with them. With fewer rows than the stated size the
// rest would be filled with empty codes without a compile error, and an empty string would then be
// found as a material.
constexpr std::array<Code, 40> kMaterials = {{
    {"natural-tooth", "Natural tooth"},
    {"plaque", "Plaque"},
    {"calculus", "Calculus"},
    {"carious", "Carious"},
    {"destroyed", "Destroyed"},
    {"defective", "Defective"},
    {"fissure-sealing", "Fissure sealing"},
    {"enamel-crack", "Enamel crack"},
    {"prepared", "Prepared"},
    {"gold", "Gold"},
    {"non-precious-alloy", "Non-precious alloy"},
    {"titanium", "Titanium"},
    {"amalgam", "Amalgam"},
    {"ceramic", "Ceramic"},
    {"gold-vestibular-ceramic-veneer", "Gold with vestibular ceramic veneer"},
    {"non-precious-vestibular-ceramic-veneer", "Non-precious alloy with vestibular ceramic veneer"},
    {"gold-full-ceramic-veneer", "Gold, fully ceramic-veneered"},
    {"non-precious-full-ceramic-veneer", "Non-precious alloy, fully ceramic-veneered"},
    {"resin", "Resin"},
    {"gold-vestibular-resin-veneer", "Gold with vestibular resin veneer"},
    {"non-precious-vestibular-resin-veneer", "Non-precious alloy with vestibular resin veneer"},
    {"clear-resin", "Clear resin"},
    {"composite", "Composite"},
    {"glass-ionomer", "Glass ionomer"},
    {"compomer", "Compomer"},
    {"gold-planned", "Gold, hatched (planned)"},
    {"non-precious-alloy-planned", "Non-precious alloy, hatched (planned)"},
    {"amalgam-planned", "Amalgam, hatched (planned)"},
    {"ceramic-planned", "Ceramic, hatched (planned)"},
    {"resin-planned", "Resin, hatched (planned)"},
    {"composite-planned", "Composite, hatched (planned)"},
    {"glass-ionomer-planned", "Glass ionomer, hatched (planned)"},
    {"false-colours", "False colours"},
    {"gold-vestibular-ceramic-veneer-planned", "Gold with vestibular ceramic veneer, hatched (planned)"},
    {"non-precious-vestibular-ceramic-veneer-planned", "Non-precious alloy with vestibular ceramic veneer, hatched (planned)"},
    {"gold-full-ceramic-veneer-planned", "Gold, fully ceramic-veneered, hatched (planned)"},
    {"non-precious-full-ceramic-veneer-planned", "Non-precious alloy, fully ceramic-veneered, hatched (planned)"},
    {"gold-vestibular-resin-veneer-planned", "Gold with vestibular resin veneer, hatched (planned)"},
    {"non-precious-vestibular-resin-veneer-planned", "Non-precious alloy with vestibular resin veneer, hatched (planned)"},
    {"model-cast-resin", "Model-cast resin"},
}};

// Pairs a command number with its code. The number is stored in the row, unlike for materials,
// because the commands in use have gaps.
struct ViewSetting {
    int command;
    Code code;
};
// Row order carries no meaning here, since both lookups compare the stored fields. Commands and
// codes must each stay unique, because a search stops at the first match and a later duplicate
// would never be reached.
constexpr std::array kViewSettings = {
    ViewSetting{5, {"camera-focus", "Camera focus"}},
    ViewSetting{6, {"head-gender", "Head (0 male, 1 female)"}},
    ViewSetting{7, {"gum-opacity", "Gum opacity"}},
    ViewSetting{9, {"head-mode", "Head display mode"}},
    ViewSetting{10, {"head-view", "Head pitch, rotation, field of view and mouth"}},
    ViewSetting{11, {"show-roots", "Roots shown"}},
    ViewSetting{18, {"hide-markers", "Markers hidden"}},
    ViewSetting{19, {"hide-connections", "Connections hidden"}},
    ViewSetting{20, {"hide-appliances", "Full appliances hidden"}},
};
// clang-format on
} // namespace

// The kind is needed as well as the value, because values restart at 0 for each kind: 5 is
// "crown-ceramic-shoulder" as an Object but "apical-lesion" as a Root. The result points into the
// constant table, so it stays valid for the whole run and must not be freed.
const ToothStateCode* FindToothState(Kind kind, int value) {
    // Iterates by reference on purpose: the address of the entry is returned, and with a copy it
    // would dangle as soon as the loop ended.
    for (const auto& t : kToothStates)
        if (t.kind == kind && t.value == value) return &t;
    // Reached for a value past the end of its kind's rows, such as Root with 6, or for a negative
    // one.
    return nullptr;
}

// The way back from a code string. The entry found supplies both kind and value, so "bar" leads to
// Connection with 4. The code alone must therefore be unique across all kinds, not just within
// one.
const ToothStateCode* FindToothState(std::string_view code) {
    // The comparison is exact: letter case counts, and neither the display text nor a SNOMED code
    // is tried.
    for (const auto& t : kToothStates)
        if (t.code.code == code) return &t;
    return nullptr;
}

// A view of the table itself, not a copy. It stays valid for the whole run.
std::span<const ToothStateCode> AllToothStates() {
    return kToothStates;
}

std::optional<Code> MaterialCode(int material) {
    // Both bounds are tested while the number is still signed. A negative value must be turned
    // away before the cast to size_t below, which would make it a huge index. 39 passes, 40 does
    // not.
    if (material < 0 || material >= static_cast<int>(kMaterials.size())) return std::nullopt;
    return kMaterials[static_cast<size_t>(material)];
}

// Material 0 is a real result ("natural-tooth"), so test whether the optional holds a value, not
// whether the number is non-zero.
std::optional<int> MaterialFromCode(std::string_view code) {
    // The index of the matching row is the material number, which makes this the exact inverse of
    // the direct indexing in MaterialCode.
    for (size_t i = 0; i < kMaterials.size(); ++i)
        if (kMaterials[i].code == code) return static_cast<int>(i);
    return std::nullopt;
}

// One int carries either a position letter as its character value or a small side number. The two
// ranges don't overlap, so a single switch can serve both. Letters are accepted whatever `plot`
// says: 'v' gives M either way, while 0 gives M with `plot` set and nothing without it.
std::optional<Code> SurfaceCode(int position, bool plot) {
    // Only a plot reads the numbers 0–4 as sides; elsewhere they are no side at all.
    if (!plot && position >= 0 && position <= 4) return std::nullopt;
    // Each side lists its letter and its number together, so both spellings end in the same
    // surface. Numbers arrive here only for plots; without the test above, a 0 from another record
    // would be written as Mesial.
    switch (position) {
    case 'v':
    case 0:
        return Code{"M", "Mesial"};
    case 'h':
    case 1:
        return Code{"D", "Distal"};
    case 'i':
    case 2:
        return Code{"L", "Lingual"};
    case 'a':
    case 3:
        return Code{"V", "Vestibular"};
    case 'o':
    case 4:
        return Code{"O", "Occlusal"};
    // Takes any other letter, upper-case ones included, and numbers such as 5 or -1.
    default:
        return std::nullopt;
    }
}

// Answers with the letter form only, never a side number. A plot side therefore comes back in the
// other spelling: 0 is written as M and read as 'v'. Code that needs the number has to convert the
// letter itself.
std::optional<int> PositionFromSurface(std::string_view code) {
    if (code == "M") return 'v';
    if (code == "D") return 'h';
    if (code == "L") return 'i';
    // B is accepted on reading only. SurfaceCode writes V for this side, so a B that is read and
    // written again becomes V.
    if (code == "V" || code == "B") return 'a';
    // The code "I" is not the position letter 'i': it reads as 'o', while 'i' is written as L.
    // Mixing up the two alphabets would swap top and inner sides.
    if (code == "O" || code == "I") return 'o';
    // Whole strings are compared, so a combined code such as "MO" has no single position and ends
    // here, as do lower-case and empty codes.
    return std::nullopt;
}

Code JawCode(bool upper) {
    // These two strings must match the ones JawFromCode compares, as no shared table ties them
    // together.
    return upper ? Code{"upper-jaw", "Upper jaw"} : Code{"lower-jaw", "Lower jaw"};
}

// The optional holds a bool, so two questions must be kept apart: whether a jaw was recognised,
// and which one. "lower-jaw" gives an optional that holds false; testing the optional itself is
// true for both jaws.
std::optional<bool> JawFromCode(std::string_view code) {
    if (code == "upper-jaw") return true;
    if (code == "lower-jaw") return false;
    return std::nullopt;
}

// Command 8, for instance, lies in a gap of the table and yields nothing, although 7 and 9 have
// codes.
std::optional<Code> ViewSettingCode(int command) {
    for (const auto& v : kViewSettings)
        if (v.command == command) return v.code;
    return std::nullopt;
}

// Inverse of ViewSettingCode over the same rows: "hide-markers" gives 18. Only the command number
// comes back; the setting's own value is not part of this table.
std::optional<int> ViewSettingFromCode(std::string_view code) {
    for (const auto& v : kViewSettings)
        if (v.code.code == code) return v.command;
    return std::nullopt;
}

} // namespace sarnevo::fhir
