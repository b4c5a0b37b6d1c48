// The chart page's menu of tooth states: each a known combination of findings commands the scene
// model executes, set on a chart (ToothChart) so that ToFindings writes an ordinary findings string.
#pragma once

#include "scene/ToothChart.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

enum class ToothState {
    Healthy,
    Missing,
    Prepared,
    Crown,   // on a prepared stump, in a material; keeps the roots' state
    Implant, // implant with abutment and crown, in a material
    Bridge,  // from this tooth to another of the same jaw, in a material
    RootFilling,
    IncompleteRootFilling,
    RetainedRoot,
    ApicalLesion,
    Filling, // on the chosen surfaces, in a material
    Caries,  // on the chosen surfaces
    Abrasion,
    Recession, // switches gum recession at the tooth on and off
};

// The materials the menu offers for crowns, implants and bridges, and for fillings.
struct MenuMaterial {
    int material;         // MaterialIndex
    std::string_view key; // language key of its name in the menu
};
const std::vector<MenuMaterial>& CrownMaterials();
const std::vector<MenuMaterial>& FillingMaterials();

// Sets a state on the tooth at slot. material: for Crown, Implant, Bridge and Filling; other: the far
// end of a bridge (a slot of the same jaw); sides: the surfaces (side codes 0–4) of a filling or
// caries. False, with the chart unchanged, when the state cannot be set (a bridge across the jaws or
// onto the same tooth, a filling without surfaces).
bool SetToothState(ToothChart& chart, int slot, ToothState state, int material = 0, int other = -1,
                   const std::vector<int>& sides = {});
// A label at the tooth (empty removes it).
void SetToothLabel(ToothChart& chart, int slot, const std::string& text);

} // namespace sarnevo
