// Roots: canal treatments, resected tips, root remnants and lesions, and the transparency of the
// normal roots drawn by the healthy and prepared tooth meshes.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include <map>

namespace sarnevo {

using namespace detail;

namespace {

// Shows root findings by building object names from the tooth, the position and the action, then
// giving the matching renderers copies of library materials and enabling them. ShowRoot is the
// entry point: it first fades the normal roots through NormalRootTransparency so that the special
// parts can be seen, then picks canal, lesion or root pieces. Findings from earlier calls are left
// on, so calls for several positions add up. Names without a renderer are skipped.
bool OneOf(const std::string& t, std::initializer_list<const char*> list) {
    for (const char* s : list)
        if (t == s) return true;
    return false;
}

bool LowerMolar(const std::string& t) {
    return OneOf(t, {"36", "37", "38", "46", "47", "48"});
}
bool UpperMolar(const std::string& t) {
    return OneOf(t, {"16", "17", "18", "26", "27", "28"});
}

// A tooth outside these groups has a single canal object without a suffix. The grouping differs
// from RootLetter for 18 and 28: at BP_Innen the canal of "18" ends in "_c", while its root letter
// is "b".
std::string CanalSuffix(const std::string& t, int pos) {
    if (OneOf(t, {"14", "24"})) return pos == BP_Innen ? "_b" : "_a";
    if (LowerMolar(t)) return pos == BP_Vorne ? "_a" : "_b";
    if (UpperMolar(t)) return pos == BP_Vorne ? "_a" : pos == BP_Hinten ? "_b" : "_c";
    return "";
}

std::string RootLetter(const std::string& t, int pos) {
    if (OneOf(t, {"14", "24", "18", "28"})) return pos == BP_Innen ? "b" : "a";
    if (OneOf(t, {"16", "17", "26", "27"})) return pos == BP_Innen ? "c" : pos == BP_Hinten ? "b" : "a";
    if (LowerMolar(t)) return pos == BP_Hinten ? "b" : "a";
    return "a";
}

// Picks the same letter as RootLetter for every tooth and position, so the two must be changed
// together. The leading underscore is added by ShowRoot.
std::string LesionSuffix(const std::string& t, int pos) {
    if (OneOf(t, {"14", "24", "18", "28"}) && pos == BP_Innen) return "apical_b";
    if (OneOf(t, {"16", "17", "26", "27"}))
        return pos == BP_Innen ? "apical_c" : pos == BP_Hinten ? "apical_b" : "apical_a";
    if (LowerMolar(t)) return pos == BP_Hinten ? "apical_b" : "apical_a";
    return "apical_a";
}

// One material object is shared by all slots. At least one slot is filled, even when the renderer
// reports no materials.
void PutEverywhere(engine::MeshRenderer& r, const std::shared_ptr<engine::Material>& m) {
    r.SetMaterials(std::vector<std::shared_ptr<engine::Material>>(
        static_cast<size_t>(std::max(1, r.materialCount())), m));
}

} // namespace

// Returns the material slots that hold the root surfaces, which depend on the jaw and on the place
// within a group of eight. Index 11 gives 11 % 8 + 1 = 4 in the upper half, hence {0, 6, 7, 8, 9}.
// The range check comes first because a negative index would give a wrong remainder.
std::array<int, 5> Interface::GetWurzelMaterialList(int iIndex) {
    if (iIndex < 0 || iIndex > 31) throw SceneError("no root materials for index " + std::to_string(iIndex));
    const int pos = iIndex % 8 + 1;
    if (iIndex < 16) {
        if (pos == 4) return {0, 6, 7, 8, 9};
        if (pos >= 6) return {0, 5, 6, 7, 8};
        return {5, 6, 7, 8, 9};
    }
    switch (pos) {
    case 2:
        return {1, 4, 6, 7, 9};
    case 5:
    case 7:
    case 8:
        return {2, 6, 7, 8, 9};
    case 6:
        return {1, 3, 6, 7, 9};
    default:
        return {1, 6, 7, 8, 9};
    }
}

// The argument is a library index, not a BRA_ action. ShowRoot passes 0 or 1 for root pieces, 2
// for the canal, 3 for its filling and 4 for a lesion.
Interface::MaterialPtr Interface::GetBaseRootMaterial(int iRootAktion) const {
    switch (iRootAktion) {
    case 0:
        return maToothMaterials[0];
    case 1:
        return maToothMaterials[1];
    case 2:
        return maBaseRootMaterials[0];
    case 3:
        return maBaseRootMaterials[1];
    case 4:
        return maBaseRootMaterials[2];
    default:
        return nullptr;
    }
}

// Sets the alpha of the root slots on both the healthy and the prepared mesh, whichever is
// visible, so a later switch between them keeps the look. Exactly 1.0 selects the opaque shader.
void Interface::NormalRootTransparency(const std::string& sFDI, float fOpacity) {
    const int slot = RequireSlot(sFDI);
    const std::array<int, 5> L = GetWurzelMaterialList(slot);
    const engine::Shader* shader = fOpacity == 1.0f ? shaVertexLit : shaTransparentVertexWithZ;

    // The listed slots get copies of their materials: after the rebuild the root slots share one
    // material with the crown surfaces, which must keep their look.
    auto apply = [&](engine::MeshRenderer* r, std::initializer_list<int> only) {
        if (!r) return;
        std::vector<MaterialPtr> list = r->materials();
        std::map<engine::Material*, MaterialPtr> copies;
        auto change = [&](int i) {
            // The fixed lists reach up to slot 9, so indices beyond a shorter material list are
            // skipped.
            if (i < 0 || static_cast<size_t>(i) >= list.size() || !list[static_cast<size_t>(i)]) return;
            MaterialPtr& m = list[static_cast<size_t>(i)];
            // Copies are keyed by the original material, so slots that shared one before share one
            // copy afterwards instead of each getting their own.
            auto [it, fresh] = copies.try_emplace(m.get());
            if (fresh) {
                it->second = engine::Material::Copy(*m);
                if (shader) it->second->shader = shader;
                it->second->color.a = fOpacity;
            }
            m = it->second;
        };
        if (only.size() > 0)
            for (int i : only)
                change(i);
        else
            for (int i : L)
                change(i);
        r->SetMaterials(std::move(list));
    };

    apply(Renderer(sFDI + "_Master"), {});
    engine::MeshRenderer* prep = Renderer(sFDI + "_Preparation");
    // A preparation mesh with exactly six materials has another slot layout, where a single slot
    // is changed: 0 for 18 and 28, 2 for the rest. An empty list in the other calls means the
    // slots in L.
    if (prep && prep->materialCount() == 6)
        apply(prep, {(sFDI == "18" || sFDI == "28") ? 0 : 2});
    else
        apply(prep, {});
}

// Roots are hidden through alpha 0, not by disabling renderers, because the same meshes also draw
// the crowns.
void Interface::SetShowToothRoots(bool bShow) {
    for (int slot = 0; slot < 32; ++slot)
        NormalRootTransparency(GetFDIForIndex(slot), bShow ? 1.0f : 0.0f);
}

void Interface::HideRootActions(const std::string& sFDI) {
    static const char* const kParts[12] = {"_Root_a1",  "_Root_a2",        "_Root_a3",
                                           "_Root_b2",  "_Root_b3",        "_Root_c2",
                                           "_Root_c3",  "_kanal_Fuellung", "_kanal_Fuellung_halb",
                                           "_apical_a", "_apical_b",       "_apical_c"};
    for (const char* p : kParts)
        SetRendererEnabled(sFDI + p, false);
}

void Interface::ShowRoot(const std::string& sFDI, int iPosition, int iRootAktion, int /*iMaterial*/,
                         float fRed, float fGreen, float fBlue) {
    const int slot = RequireSlot(sFDI);
    const bool colour = ValidColor(fRed, fGreen, fBlue);

    // This combination is the reset: it hides the parts listed in HideRootActions, makes the
    // normal roots opaque again and ignores the colour. BRA_Standard at another position goes on
    // to show root pieces.
    if (iPosition == BP_Oben && iRootAktion == BRA_Standard) {
        HideRootActions(sFDI);
        NormalRootTransparency(sFDI, 1);
        return;
    }

    // A filling needs the root half transparent to be seen inside it, and root pieces take the
    // place of the normal roots, which go to 0. A lesion leaves the present opacity alone.
    const bool filling =
        iRootAktion == BRA_WurzelfuellungIntakt || iRootAktion == BRA_WurzelfuellungUnvollstaendig;
    if (filling)
        NormalRootTransparency(sFDI, 0.5f);
    else if (iRootAktion != BRA_Herd)
        NormalRootTransparency(sFDI, 0);

    auto show = [&](const std::string& name, int base, float alpha) {
        engine::MeshRenderer* r = Renderer(name);
        if (!r) return;
        auto copy = CopyOf(GetBaseRootMaterial(base), "root material " + std::to_string(base));
        if (colour) copy->color = engine::Color(fRed, fGreen, fBlue, copy->color.a);
        // alpha < 0: the lesion, which takes alpha 1 together with a colour and keeps its own otherwise
        if (alpha >= 0)
            copy->color.a = alpha;
        else if (colour)
            copy->color.a = 1;
        PutEverywhere(*r, copy);
        r->enabled = true;
    };

    // An incomplete filling of "36" at BP_Vorne shows "36_kanal_a" at alpha 0.5 and
    // "36_kanal_Fuellung_halb_a" at alpha 1.
    if (filling) {
        const std::string suffix = CanalSuffix(sFDI, iPosition);
        show(sFDI + "_kanal" + suffix, 2, 0.5f);
        show(sFDI + "_kanal_Fuellung" + (iRootAktion == BRA_WurzelfuellungUnvollstaendig ? "_halb" : "") +
                 suffix,
             3, 1);
    } else if (iRootAktion == BRA_Herd) {
        show(sFDI + "_" + LesionSuffix(sFDI, iPosition), 4, -1);
    } else {
        const std::string r = RootLetter(sFDI, iPosition);
        // A resected root shows pieces 1 and 2 without the tip, a remnant shows the tip alone, and
        // BRA_Standard shows all three.
        const bool upperParts = iRootAktion == BRA_Standard || iRootAktion == BRA_WurzelspitzeReseziert;
        const bool tip = iRootAktion == BRA_Standard || iRootAktion == BRA_Wurzelrest;
        // Places 6 to 8 of each quadrant use library material 0 and the others 1: slot 13 gives 13
        // % 8 = 5 and therefore 0.
        const int base = (slot % 8) >= 5 ? 0 : 1;
        auto part = [&](const std::string& name) {
            engine::MeshRenderer* rr = Renderer(name);
            if (!rr) return;
            const MaterialPtr lib = GetBaseRootMaterial(base);
            std::vector<MaterialPtr> list(static_cast<size_t>(std::max(1, rr->materialCount())));
            for (auto& m : list) {
                m = CopyOf(lib, "root material " + std::to_string(base));
                if (colour) Tint(*m, fRed, fGreen, fBlue);
            }
            rr->SetMaterials(std::move(list));
            rr->enabled = true;
        };
        if (upperParts) {
            // Piece 1 exists under the letter a alone and serves every root of the tooth: "16" at
            // BP_Innen combines "16_Root_a1" with "16_Root_c2".
            part(sFDI + "_Root_a1");
            part(sFDI + "_Root_" + r + "2");
        }
        if (tip) part(sFDI + "_Root_" + r + "3");
    }
    ReleaseUnused();
}

} // namespace sarnevo
