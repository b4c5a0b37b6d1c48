// Tooth objects and materials: showing one object of a tooth in a material and colour, hiding a
// tooth, the surface table, the library and crown look-ups, the enamel crack and the fissure map.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include "engine/core/Log.h"

namespace sarnevo {

using namespace detail;
using engine::Color32;
using engine::Material;
using engine::Texture2D;

namespace {

// Material slot of each side (front, back, inner, outer, top) per jaw position 1..8.
constexpr int kSurfaceUpper[8][5] = {
    {2, 4, 3, 1, 0}, {3, 4, 1, 2, 0}, {4, 2, 1, 3, 0}, {5, 4, 2, 3, 1},
    {2, 3, 4, 1, 0}, {2, 4, 3, 1, 9}, {2, 4, 3, 1, 9}, {2, 4, 3, 1, 9},
};
// The row is the slot index modulo 8, so left and right teeth of a jaw share one row. The first
// column is the main slot, the one ShowObject starts from. No row contains 6, which
// ShrinkMaterials relies on.
constexpr int kSurfaceLower[8][5] = {
    {5, 2, 4, 0, 3}, {8, 2, 5, 0, 3}, {4, 5, 3, 0, 2}, {5, 4, 3, 0, 2},
    {4, 5, 3, 0, 1}, {8, 5, 4, 0, 2}, {0, 5, 4, 1, 3}, {0, 5, 4, 1, 3},
};

// The entries of the material library (maToothMaterials), and the two materials kept beside it.
enum LibraryMaterial : int {
    // The values are indices into maToothMaterials and follow the order of the kTooth paths in
    // InterfaceSetup.cpp.
    kBackTooth,
    kFrontTooth,
    kGold,
    kMetal,
    kCeramic,
    kResin,
    kGoldHatched,
    kMetalHatched,
    kCeramicHatched,
    kResinHatched,
    kFrontCalculus,
    kBackCalculus,
    kFrontPlaque,
    kBackPlaque,
    // The two negative values are no array indices; they must be tested for before
    // maToothMaterials is indexed.
    kFallback = -1, // maFallbackMaterial in the crown table
    kModell = -2,   // maModellConnect in the library table
};

// Library entry of a material (BMI_*); (back tooth, front tooth) where they differ.
struct LibChoice {
    // Back comes first, so the returned pairs read {back, front}, although the enum lists the
    // front form of calculus and plaque first.
    int back, front;
};
LibChoice LibraryEntry(int m) {
    switch (m) {
    case BMI_Zahn:
    case BMI_Zerstoert:
    case BMI_Defekt:
    case BMI_Praepariert:
        return {kBackTooth, kFrontTooth};
    case BMI_Plaque:
        return {kBackPlaque, kFrontPlaque};
    case BMI_Zahnstein:
        return {kBackCalculus, kFrontCalculus};
    case BMI_Gold:
        return {kGold, kGold};
    // Several materials share one library entry; on screen only a tint passed to ShowObject can
    // tell them apart.
    case BMI_NEM:
    case BMI_Titan:
    case BMI_Amalgam:
        return {kMetal, kMetal};
    case BMI_Keramik:
        return {kCeramic, kCeramic};
    case BMI_Kunststoff:
    case BMI_KunststoffKlar:
    case BMI_Komposit:
    case BMI_Glasionomer:
    case BMI_Kompomer:
    case BMI_Modelguss_Kunststoff:
        return {kResin, kResin};
    case BMI_Gold_Schraffiert:
        return {kGoldHatched, kGoldHatched};
    case BMI_NEM_Schraffiert:
    case BMI_Amalgam_Schraffiert:
        return {kMetalHatched, kMetalHatched};
    case BMI_Keramik_Schraffiert:
        return {kCeramicHatched, kCeramicHatched};
    case BMI_Kunststoff_Schraffiert:
    case BMI_Komposit_Schraffiert:
    case BMI_Glasionomer_Schraffiert:
        return {kResinHatched, kResinHatched};
    // Every code not listed ends here, including the veneered crown codes, which only CrownEntries
    // splits into parts.
    default:
        return {kModell, kModell};
    }
}

// Body, neck and veneer entries of a crown material (BMI_*).
std::array<int, 3> CrownEntries(int m) {
    switch (m) {
    case BMI_Gold:
        return {kGold, kGold, kGold};
    case BMI_NEM:
    case BMI_Titan:
    case BMI_Amalgam:
        return {kMetal, kMetal, kMetal};
    case BMI_Keramik:
        return {kCeramic, kCeramic, kCeramic};
    // A veneer on the outer face only: body and neck stay metal and the third entry alone is
    // ceramic.
    case BMI_Keramik_VestVerbl_Gold:
        return {kGold, kGold, kCeramic};
    case BMI_Keramik_VestVerbl_NEM:
        return {kMetal, kMetal, kCeramic};
    // A full veneer: the body is ceramic as well, and metal remains only at the neck.
    case BMI_Keramik_VollVerbl_Gold:
        return {kCeramic, kGold, kCeramic};
    case BMI_Keramik_VollVerbl_NEM:
        return {kCeramic, kMetal, kCeramic};
    case BMI_Kunststoff:
    case BMI_KunststoffKlar:
    case BMI_Komposit:
    case BMI_Glasionomer:
    case BMI_Kompomer:
    case BMI_Modelguss_Kunststoff:
        return {kResin, kResin, kResin};
    case BMI_Kunststoff_VestVerbl_Gold:
        return {kGold, kGold, kResin};
    case BMI_Kunststoff_VestVerbl_NEM:
        return {kMetal, kMetal, kResin};
    case BMI_Gold_Schraffiert:
        return {kGoldHatched, kGoldHatched, kGoldHatched};
    case BMI_NEM_Schraffiert:
    case BMI_Amalgam_Schraffiert:
        return {kMetalHatched, kMetalHatched, kMetalHatched};
    case BMI_Keramik_Schraffiert:
        return {kCeramicHatched, kCeramicHatched, kCeramicHatched};
    case BMI_Kunststoff_Schraffiert:
    case BMI_Komposit_Schraffiert:
    case BMI_Glasionomer_Schraffiert:
        return {kResinHatched, kResinHatched, kResinHatched};
    case BMI_Keramik_VestVerbl_Gold_Schraffiert:
        return {kGoldHatched, kGoldHatched, kCeramicHatched};
    case BMI_Keramik_VestVerbl_NEM_Schraffiert:
        return {kMetalHatched, kMetalHatched, kCeramicHatched};
    case BMI_Keramik_VollVerbl_Gold_Schraffiert:
        return {kCeramicHatched, kGoldHatched, kCeramicHatched};
    case BMI_Keramik_VollVerbl_NEM_Schraffiert:
        return {kCeramicHatched, kMetalHatched, kCeramicHatched};
    case BMI_Kunststoff_VestVerbl_Gold_Schraffiert:
        return {kGoldHatched, kGoldHatched, kResinHatched};
    case BMI_Kunststoff_VestVerbl_NEM_Schraffiert:
        return {kMetalHatched, kMetalHatched, kResinHatched};
    // Codes without a crown form, such as BMI_Plaque, give the fallback material for all three
    // parts.
    default:
        return {kFallback, kFallback, kFallback};
    }
}

// Turns the -1 of an unknown slot into an exception, so that the result can be cast to size_t
// without becoming a huge index.
int MainSlotOrFail(const Interface& itf, int slot) {
    const int s = itf.GetMainToothMaterial(slot);
    if (s < 0) throw SceneError("no tooth slot for index " + std::to_string(slot));
    return s;
}

} // namespace

// --- surface table ---------------------------------------------------------------------------------

int Interface::GetMaterialBySide(int iIndex, int iSide) const {
    // A bad side code throws, while a bad tooth index returns -1. The side is checked first, so it
    // throws even when the index is bad too.
    if (!IsSideCode(iSide)) throw SceneError("side code " + std::to_string(iSide) + " has no surface");
    if (iIndex < 0 || iIndex > 31) return -1;
    // Tooth 27 is index 14, row 6 of the upper table, so side 0 gives 2. Tooth 36 is index 21, row
    // 5 of the lower table, and side 0 gives 8.
    const int pos = iIndex % 8;
    return iIndex < 16 ? kSurfaceUpper[pos][iSide] : kSurfaceLower[pos][iSide];
}

// Despite its name the parameter is a slot index from 0 to 31, not a tooth number like 27. Outside
// that range the result is -1.
int Interface::GetMainToothMaterial(int iFDI) const {
    return GetMaterialBySide(iFDI, 0);
}

// For index 14 the numbers 0 to 4 without 0, and 9, are surfaces. For an index out of range each
// side yields -1, so no real material number matches.
bool Interface::IsToothMaterialNr(int iFDI, int iMatNr) const {
    for (int side = 0; side < 5; ++side)
        if (GetMaterialBySide(iFDI, side) == iMatNr) return true;
    return false;
}

// --- library look-ups ------------------------------------------------------------------------------

Interface::MaterialPtr Interface::GetMaterialByIndex(int iIndex, int iMaterial) const {
    // Returns the shared library material itself, not a copy. Whoever wants to tint it must copy
    // it first, as ShowObject does, or every user of the entry changes colour.
    const LibChoice c = LibraryEntry(iMaterial);
    const int entry = IsBackTooth(iIndex) ? c.back : c.front;
    return entry == kModell ? maModellConnect : maToothMaterials[static_cast<size_t>(entry)];
}

// Uses slot 0, so a material with separate front and back forms comes in the form that belongs to
// tooth 11.
Interface::MaterialPtr Interface::GetMaterialByIndex(int iMaterial) const {
    return GetMaterialByIndex(0, iMaterial);
}

std::vector<Interface::MaterialPtr> Interface::GetCrownMaterial(int iIndex, int iMaterial,
                                                                bool bSchulter) const {
    // Needed because iCrownMatIndex is indexed directly below; ShowObject passes its slot on
    // unchecked.
    if (iIndex < 0 || iIndex > 31) throw SceneError("no crown slots for index " + std::to_string(iIndex));
    const auto entries = CrownEntries(iMaterial);
    auto pick = [&](int e) {
        return e == kFallback ? maFallbackMaterial : maToothMaterials[static_cast<size_t>(e)];
    };
    // Starts as three nulls. A slot that no part points to stays null, so users of the list must
    // test each entry.
    std::vector<MaterialPtr> list(3);
    const auto& row = iCrownMatIndex[static_cast<size_t>(iIndex)];
    auto put = [&](int column, const MaterialPtr& m) {
        // A null material or a slot outside 0 to 2 is skipped, which leaves whatever the list
        // holds there.
        const int at = row[static_cast<size_t>(column)];
        if (m && at >= 0 && at < 3) list[static_cast<size_t>(at)] = Material::Copy(*m);
    };
    // Later writes win where parts share a slot: neck over body over veneer. With the row {0, 1,
    // 0}, a crown without a veneer slot, the body replaces the veneer in slot 0.
    put(2, pick(entries[2]));
    put(0, pick(entries[0]));
    put(1, pick(entries[1]));
    // Has to come last, as it replaces the neck material just set with ceramic.
    if (bSchulter) put(1, maToothMaterials[kCeramic]);
    return list;
}

// --- run-time textures -----------------------------------------------------------------------------

Interface::TexturePtr Interface::GetFissureNormalMap(const std::string& sFDI) const {
    // Normal maps are looked up under quadrants 1 and 4 only, so 27 uses the map of 17 and 36 that
    // of 46. The result is still named after the tooth asked for.
    std::string n = sFDI;
    if (!n.empty() && n[0] == '2') n[0] = '1';
    if (!n.empty() && n[0] == '3') n[0] = '4';
    TexturePtr src = engine::Resources::Load<Texture2D>("Textures/FissureSeal/_" + n + "_NormFissu");
    if (!src) return nullptr;
    auto out = std::make_shared<Texture2D>(src->width(), src->height(), false);
    out->name = "FissureSeal_" + sFDI;
    const auto& in = src->pixels32();
    auto& px = out->pixels32();
    // Red and green change places, blue stays, and alpha takes the old red; the source alpha is
    // dropped. A pixel (128, 130, 255, 255) becomes (130, 128, 255, 128). Writing to a new texture
    // keeps the loaded one unchanged.
    for (size_t i = 0; i < in.size(); ++i)
        px[i] = Color32{in[i].g, in[i].r, in[i].b, in[i].r};
    out->Apply();
    return out;
}

namespace {

// The crack pattern painted over the lower-left 256 x 256 pixels of the tooth texture.
std::shared_ptr<Texture2D> MakeCrackTexture(const Material& m, const std::shared_ptr<Texture2D>& crack) {
    const auto& tooth = m.mainTexture;
    // The loop below reads 256 rows and columns from both textures, so smaller ones would be read
    // out of bounds.
    if (!tooth || tooth->width() < 256 || tooth->height() < 256)
        throw SceneError("enamel crack needs a tooth texture of at least 256 x 256 pixels");
    if (!crack || crack->width() < 256 || crack->height() < 256)
        throw SceneError("enamel crack texture missing or smaller than 256 x 256 pixels");
    auto out = std::make_shared<Texture2D>(256, 256, false);
    out->name = "EnamelCrack";
    const Color32 crackColour{204, 204, 204, 255}; // (0.8, 0.8, 0.8, 1)
    auto& px = out->pixels32();
    const auto& tp = tooth->pixels32();
    const auto& cp = crack->pixels32();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Each source is indexed with its own width as row length; both may be wider than the
            // 256 pixels copied.
            const Color32 c = cp[static_cast<size_t>(y * crack->width() + x)];
            // The crack shows only where all four channels are non-zero. A crack pixel (255, 0, 0,
            // 255) therefore leaves the tooth pixel visible.
            px[static_cast<size_t>(y * 256 + x)] =
                (c.r && c.g && c.b && c.a) ? crackColour : tp[static_cast<size_t>(y * tooth->width() + x)];
        }
    out->Apply(false);
    return out;
}

} // namespace

// --- showing and hiding ----------------------------------------------------------------------------

void Interface::ShowObject(const std::string& sFDI, int iPos, int iObjIndex, int iMaterial, float fRed,
                           float fGreen, float fBlue) {
    // The method edits its own list of materials and hands it to the renderer only at the end. A
    // SceneError on the way leaves this renderer as it was.
    const int slot = GetIndexForFDI(sFDI);
    const bool colour = ValidColor(fRed, fGreen, fBlue);

    // Shoulder crowns and bridges are drawn with the plain crown object. iObjIndex itself is kept,
    // as the crown branch still needs it to recognise the shoulder.
    const int kind =
        (iObjIndex == BOI_KroneMitKeramikschulter || iObjIndex == BOI_Bruecke) ? int(BOI_Krone) : iObjIndex;
    std::string name;
    // The halves swap with the position: mesial at BP_Vorne is "_hemi_a", and so is distal at any
    // other position.
    if (kind == BOI_KroneHemisektionMesial || kind == BOI_BrueckeHemisektionMesial)
        name = sFDI + (iPos == BP_Vorne ? "_hemi_a" : "_hemi_b");
    else if (kind == BOI_KroneHemisektionDistal || kind == BOI_BrueckeHemisektionDistal)
        name = sFDI + (iPos == BP_Vorne ? "_hemi_b" : "_hemi_a");
    else
        name = sFDI + Definitions::GetObjNameByObjIndex(kind);

    engine::MeshRenderer* r = Renderer(name);
    // Not every tooth model has every object, so a missing renderer ends the call quietly with
    // nothing changed.
    if (!r) return;

    std::vector<MaterialPtr> list = r->materials();
    auto tint = [&](Material& m) {
        if (colour) Tint(m, fRed, fGreen, fBlue);
    };
    // Puts one material into all surface slots of the tooth; slots outside the surface table keep
    // theirs.
    auto surfaces = [&](const MaterialPtr& m) {
        for (size_t i = 0; i < list.size(); ++i)
            if (IsToothMaterialNr(slot, static_cast<int>(i))) list[i] = m;
    };
    auto mainSlot = [&]() {
        const int s = MainSlotOrFail(*this, slot);
        if (static_cast<size_t>(s) >= list.size())
            throw SceneError(name + " has no material slot " + std::to_string(s));
        return static_cast<size_t>(s);
    };

    if (kind == BOI_ErsetzterZahn) {
        // The nested call shows the crown object. This call then goes on to enable the renderer of
        // the replaced tooth as well, with its materials unchanged.
        ShowObject(sFDI, iPos, BOI_Krone, iMaterial, fRed, fGreen, fBlue);
    } else if (kind == BOI_Krone) {
        list = GetCrownMaterial(slot, iMaterial, iObjIndex == BOI_KroneMitKeramikschulter);
        for (auto& m : list)
            if (m) tint(*m);
    } else if (iMaterial == BMI_Fissurenversiegelung && kind == BOI_GesunderZahn) {
        const size_t s = mainSlot();
        auto copy = CopyOf(list[s], name);
        // Only when a map exists does the copy take the colour and spread to the other surfaces.
        if (TexturePtr map = GetFissureNormalMap(sFDI)) {
            copy->SetTexture("_BumpMap", std::move(map));
            tint(*copy);
            list[s] = copy;
            surfaces(copy);
        } else {
            list[s] = copy;
        }
    } else if (iMaterial == BMI_Schmelzriss && kind == BOI_GesunderZahn) {
        const size_t s = mainSlot();
        auto copy = CopyOf(list[s], name);
        // The pattern is painted over the texture the tooth wears at this moment, and the 256 x
        // 256 result replaces the whole main texture of the copy.
        copy->mainTexture = MakeCrackTexture(*copy, txEnamelCrack);
        tint(*copy);
        list[s] = copy;
        surfaces(copy);
    } else if (iMaterial != 0 && (kind == BOI_GesunderZahn || kind == BOI_Praeparation)) {
        // One tinted copy serves all surfaces, and the library entry itself keeps its colour.
        const size_t s = mainSlot();
        auto copy = CopyOf(GetMaterialByIndex(slot, iMaterial),
                           "library entry of material " + std::to_string(iMaterial));
        tint(*copy);
        list[s] = copy;
        surfaces(copy);
    } else if (iMaterial != 0) {
        // Other objects have no surface table, so every slot gets a copy of its own.
        const MaterialPtr lib = GetMaterialByIndex(slot, iMaterial);
        for (auto& m : list) {
            m = CopyOf(lib, "library entry of material " + std::to_string(iMaterial));
            tint(*m);
        }
    } else if (kind == BOI_GesunderZahn || kind == BOI_Praeparation) {
        // This branch does not go through mainSlot, so the index needs its own check before the
        // array access.
        if (slot < 0 || slot > 31) throw SceneError("no tooth slot for " + sFDI);
        auto copy = CopyOf(maToothBaseMaterials[static_cast<size_t>(slot)], "base material of " + sFDI);
        tint(*copy);
        // Unlike the library branch this fills every slot, not just the surfaces.
        for (auto& m : list)
            m = copy;
    } else if (colour) {
        for (auto& m : list)
            if (m) {
                // Material 0 means keep the present materials and change only the colour. Copying
                // first keeps the tint away from other holders of the same material.
                m = Material::Copy(*m);
                tint(*m);
            }
    }

    r->SetMaterials(std::move(list));
    r->enabled = true;
    ReleaseUnused();
}

// Switches renderers off but leaves the objects in place, so ShowObject can find them by name and
// enable them again.
void Interface::HideToothObjects(const std::string& sFDI) {
    engine::GameObject* parent = Find(sFDI);
    if (!parent) throw SceneError("no tooth parent object " + sFDI);
    for (engine::MeshRenderer* r : parent->GetComponentsInChildren<engine::MeshRenderer>(true))
        r->enabled = false;
    // Addressed by name as well, so it is hidden even if it does not hang below the tooth's
    // parent.
    SetRendererEnabled(sFDI + "_Missing", false);
}

void Interface::ShrinkMaterials(const std::string& sFDI) {
    const int slot = RequireSlot(sFDI);
    const size_t s = static_cast<size_t>(GetMainToothMaterial(slot));
    auto shrink = [&](engine::MeshRenderer* r, bool needSeven) {
        if (!r) return;
        std::vector<MaterialPtr> list = r->materials();
        // The preparation is left alone unless it has at least seven slots, so that slot 6 exists
        // as a source; the master is also handled with fewer.
        if (needSeven && (list.size() < 7 || list.size() <= s)) return;
        if (s >= list.size()) return;
        for (size_t i = 0; i < list.size(); ++i) {
            // Slots s and 6 are the sources for the others and must not be overwritten. For tooth
            // 27 with ten slots, s is 2: slots 1, 3, 4 and 9 take the material of slot 2, and
            // slots 0, 5, 7 and 8 that of slot 6.
            if (i == s || i == 6) continue;
            if (IsToothMaterialNr(slot, static_cast<int>(i)))
                list[i] = list[s];
            else if (list.size() > 6)
                list[i] = list[6];
            // A model without a slot 6 keeps its other non-surface slots as they are.
        }
        r->SetMaterials(std::move(list));
    };
    shrink(Renderer(sFDI + "_Master"), false);
    shrink(Renderer(sFDI + "_Preparation"), true);
}

} // namespace sarnevo
