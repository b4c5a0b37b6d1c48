// Parts that belong to more than one tooth: bridge and splint connectors, model casts with palate
// plates, attachment connectors, bars, the markers between teeth, full prostheses and splints.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"
#include "scene/ObjectNames.h"

#include <algorithm>

namespace sarnevo {

using namespace detail;

namespace {

// Each jaw along the arch, from one last molar to the other.
const std::array<std::array<const char*, 16>, 2> kRows = {{
    {"18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28"},
    {"38", "37", "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47", "48"},
}};

// Indexed directly by iConType, so the order must match the connection type values. ConnectObject
// rejects everything outside 0..3 before it reads this table.
const char* const kConnectorSuffix[4] = {"Connect_AdhesivBridge", "maryland", "Bridge", "modell_connect"};

const char* const kProstheses[9] = {"Oberbissschiene",
                                    "Unterbissschiene",
                                    "TotalProthese_UpperGum_MeshPart0",
                                    "TotalProthese_UpperGum_MeshPart1",
                                    "TotalProthese_UpperGum_MeshPart2",
                                    "TotalProthese_LowerGum",
                                    "TotalProthese_Modellguss_UpperGum_MeshPart0",
                                    "TotalProthese_Modellguss_UpperGum_MeshPart1",
                                    "TotalProthese_Modellguss_LowerGum"};

// Gives the place along the arch, 0..15, or -1 when the name is not in that row. In row 0 "13"
// gives 5 and "21" gives 8. Neighbouring positions are neighbouring teeth, also across the
// midline, which the tooth numbers themselves do not show.
int RowPosition(int row, const std::string& n) {
    const auto& r = kRows[static_cast<size_t>(row)];
    for (int p = 0; p < 16; ++p)
        if (n == r[static_cast<size_t>(p)]) return p;
    return -1;
}

bool Contains(const std::string& s, std::string_view what) {
    return s.find(what) != std::string::npos;
}

// Every material slot of the object gets the one new material.
void PutEverywhere(engine::MeshRenderer& r, const std::shared_ptr<engine::Material>& m) {
    // The count is at least 1, so a renderer that reports no slots still receives the material.
    // All slots share one object, so a later change to it shows in each of them.
    r.SetMaterials(std::vector<std::shared_ptr<engine::Material>>(
        static_cast<size_t>(std::max(1, r.materialCount())), m));
}

} // namespace

// --- connections -----------------------------------------------------------------------------------

void Interface::ConnectObject(const std::string& sStart, const std::string& sEnd, int iConType, int iMaterial,
                              float fRed, float fGreen, float fBlue) {
    const bool colour = ValidColor(fRed, fGreen, fBlue);
    // Shows one connector and tolerates a missing one. With material 0 and a negative red it keeps
    // whatever material it already has. A non-negative red with material 0 still replaces it, by a
    // copy of library entry 0. CopyOf throws when the entry is missing, and the connector is then
    // not switched on.
    auto dress = [&](engine::MeshRenderer* r) {
        if (!r) return;
        if (iMaterial != 0 || fRed >= 0) {
            auto copy = CopyOf(GetMaterialByIndex(iMaterial),
                               "library entry of material " + std::to_string(iMaterial));
            if (colour) Tint(*copy, fRed, fGreen, fBlue);
            PutEverywhere(*r, copy);
        }
        r->enabled = true;
    };

    // Palate plates are addressed by sStart alone; sEnd and iConType play no part. Plate objects
    // carry two digits, so both "gaumen_3" and "gaumen_03" lead to modell_connect03. "gaumen_10"
    // needs its own case because the last branch would turn it into modell_connect010.
    if (sStart.rfind("gaumen_", 0) == 0) {
        const std::string rest = sStart.substr(7);
        std::string plate;
        if (sStart == "gaumen_10")
            plate = "modell_connect10";
        else if (Contains(sStart, "_0"))
            plate = "modell_connect" + rest;
        else
            plate = "modell_connect0" + rest;
        dress(Renderer(plate));
        ReleaseUnused();
        return;
    }

    // Only sStart decides that this is an attachment, but both ends are dressed. The first two
    // characters of each name are the tooth number, and a name without "distal" counts as mesial:
    // one that starts with 14 and contains "distal" shows 14_bind_connect_distal.
    if (Contains(sStart, "bind")) {
        for (const std::string* n : {&sEnd, &sStart}) {
            const std::string suffix =
                Contains(*n, "distal") ? "_bind_connect_distal" : "_bind_connect_mesial";
            dress(Renderer(n->substr(0, 2) + suffix));
        }
        ReleaseUnused();
        return;
    }

    // Bars leave before the row checks because ConnectSteg finds its object by the pair of names,
    // not by positions in the arch.
    if (iConType == BCA_Steg) {
        ConnectSteg(sStart, sEnd, iMaterial, fRed, fGreen, fBlue);
        return;
    }
    // A single tooth has no gap to bridge. Only the model cast, which has one part per tooth
    // rather than per gap, accepts the same tooth as start and end.
    if (sStart == sEnd && iConType != BCA_Modellguss) return;

    int row = -1, a = -1, b = -1;
    // Both teeth must lie in the same jaw. The loop stops at the first row that holds both, so a
    // and b keep the positions of that row; a pair from different jaws leaves row at -1 and
    // nothing is shown.
    for (int r = 0; r < 2 && row < 0; ++r) {
        a = RowPosition(r, sStart);
        b = RowPosition(r, sEnd);
        if (a >= 0 && b >= 0) row = r;
    }
    if (row < 0) return;
    if (iConType < 0 || iConType > 3) return;
    const int i = std::min(a, b), f = std::max(a, b);
    const auto& teeth = kRows[static_cast<size_t>(row)];

    if (iConType == BCA_AdhaesiveBruecke) {
        // An adhesive bridge also needs its object on every tooth from i to f, both ends included.
        // The far end is handled first, the loop covers the rest, and the connectors between the
        // teeth follow below.
        ShowObject(teeth[static_cast<size_t>(f)], BP_Aussen, BOI_AdhaesivBruecke, iMaterial, fRed, fGreen,
                   fBlue);
        for (int p = i; p < f; ++p)
            ShowObject(teeth[static_cast<size_t>(p)], BP_Aussen, BOI_AdhaesivBruecke, iMaterial, fRed, fGreen,
                       fBlue);
    }

    const std::string suffix = kConnectorSuffix[iConType];
    // The model cast runs up to and including f, since it has a part on each tooth. The other
    // types stop before f, since n teeth have n - 1 gaps.
    if (iConType == BCA_Modellguss) {
        for (int p = i; p <= f; ++p)
            dress(Renderer(std::string(teeth[static_cast<size_t>(p)]) + "_" + suffix));
    } else {
        // The connector between p and p + 1 bears the number of the tooth nearer the arch's start on
        // the first half of the row and of the farther one on the second half.
        for (int p = i; p < f; ++p) {
            // From 13 to 22, p runs from 5 to 8 and the bearers are 13, 12, 11 and 22. The gap
            // across the midline (p = 7) belongs to 11, so 21 never bears a connector, and
            // likewise 41 in the lower jaw.
            const int bearer = p <= 7 ? p : p + 1;
            dress(Renderer(std::string(teeth[static_cast<size_t>(bearer)]) + "_" + suffix));
        }
    }
    ReleaseUnused();
}

void Interface::ConnectSteg(const std::string& sStart, const std::string& sEnd, int iMaterial, float fRed,
                            float fGreen, float fBlue) {
    const bool colour = ValidColor(fRed, fGreen, fBlue);
    // The order of the names matters: the pair is not sorted, so a bar is found only when start
    // and end come in the order its object name uses. Otherwise nothing is shown and no error is
    // raised.
    if (engine::MeshRenderer* r = Renderer("Steg_" + sStart + "-" + sEnd)) {
        if (iMaterial != 0) {
            auto copy = CopyOf(GetMaterialByIndex(iMaterial),
                               "library entry of material " + std::to_string(iMaterial));
            if (colour) Tint(*copy, fRed, fGreen, fBlue);
            PutEverywhere(*r, copy);
        } else if (colour && r->sharedMaterial()) {
            // A colour without a material number tints a copy of the bar's present material,
            // unlike ConnectObject, which goes to library entry 0. The copy keeps the colour away
            // from other objects that share the material.
            auto copy = engine::Material::Copy(*r->sharedMaterial());
            Tint(*copy, fRed, fGreen, fBlue);
            PutEverywhere(*r, copy);
        }
        r->enabled = true;
    }
    ReleaseUnused();
}

// Switches renderers off and leaves their materials alone. A connector shown later with material 0
// and a negative red therefore appears with the material it had last, unless something replaced it
// in between.
void Interface::HideConnections() {
    // The first four names repeat kConnectorSuffix and the last two are those of the bind branch.
    // A new connector kind has to be added here too, or it stays visible after a reset.
    static const char* const kPerTooth[6] = {
        "Connect_AdhesivBridge", "maryland",           "Bridge", "modell_connect",
        "bind_connect_distal",   "bind_connect_mesial"};
    for (int slot = 0; slot < 32; ++slot) {
        const std::string n = GetFDIForIndex(slot) + "_";
        for (const char* s : kPerTooth)
            SetRendererEnabled(n + s, false);
    }
    // kBarPairs must hold each pair in the "start-end" form that ConnectSteg builds; a bar missing
    // from it would not be hidden.
    for (std::string_view bar : kBarPairs)
        SetRendererEnabled("Steg_" + std::string(bar), false);
    for (int p = 1; p <= 10; ++p)
        SetRendererEnabled(p < 10 ? "modell_connect0" + std::to_string(p) : std::string("modell_connect10"),
                           false);
}

// --- markers ---------------------------------------------------------------------------------------

void Interface::Show9er(const std::string& sFDI, bool bFront) {
    // The front marker bears the tooth's own number, except that both middle teeth of a jaw share
    // one: 21 uses 11_9er and 41 uses 31_9er. The rear marker bears the next higher number, so 16
    // gives 17_9er.
    std::string name;
    if (bFront) {
        const std::string n = sFDI == "21" ? "11" : sFDI == "41" ? "31" : sFDI;
        name = n + "_9er";
    } else {
        if (sFDI.size() < 2 || sFDI[1] < '0' || sFDI[1] > '9') return;
        name = std::string(1, sFDI[0]) + std::to_string(sFDI[1] - '0' + 1) + "_9er";
    }
    SetRendererEnabled(name, true);
}

void Interface::Hide9er() {
    for (int slot = 0; slot < 32; ++slot)
        SetRendererEnabled(GetFDIForIndex(slot) + "_9er", false);
    // The rear markers of 18, 28, 38 and 48 have numbers that belong to no tooth slot, so the loop
    // above does not reach them.
    for (const char* n : {"19_9er", "29_9er", "39_9er", "49_9er"})
        SetRendererEnabled(n, false);
}

// --- full prostheses and splints -------------------------------------------------------------------

void Interface::ShowET(int iDenture, int iET) {
    // Everything other than BD_UpperTeeth counts as the lower jaw, and everything other than
    // BPA_Schiene as a full prosthesis. Parts already visible stay on, so call HideET first when
    // switching from one to another.
    const bool upper = iDenture == BD_UpperTeeth;
    if (iET == BPA_Schiene) {
        SetRendererEnabled(upper ? "Oberbissschiene" : "Unterbissschiene", true);
    } else if (upper) {
        for (const char* n : {"TotalProthese_UpperGum_MeshPart0", "TotalProthese_UpperGum_MeshPart1",
                              "TotalProthese_UpperGum_MeshPart2"})
            SetRendererEnabled(n, true);
    } else {
        SetRendererEnabled("TotalProthese_LowerGum", true);
    }
}

// Also covers the three Modellguss meshes, which ShowET does not switch on.
void Interface::HideET() {
    for (const char* n : kProstheses)
        SetRendererEnabled(n, false);
}

} // namespace sarnevo
