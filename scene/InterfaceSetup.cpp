// Start-up, scene set-up (names, tooth parents, crown slots, shaders, material library, base
// materials) and the rebuild to 32 healthy teeth in their home positions.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace sarnevo {

using namespace detail;

namespace {

void Missing(const std::string& what) {
    engine::Log::Error("scene set-up: missing object " + what);
}

engine::GameObject* FindOrReport(const std::string& name) {
    engine::GameObject* go = Find(name);
    if (!go) Missing(name);
    return go;
}

// Each search resumes where the last piece was cut out. The text to remove must not be empty: an
// empty one is found at every position, so the loop would never end.
void RemoveAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

// Objects delivered under their jaw's name ("27_UpperGum", "16_Crown_LowerGum") get the names the
// operations look for ("27_Master", "16_Crown").
void NormaliseNames() {
    engine::Scene* scene = engine::Scene::active();
    if (!scene) return;
    for (engine::GameObject* go : scene->AllObjects()) {
        if (!go->activeInHierarchy()) continue;
        std::string n = go->name();
        // These objects keep their full names, as neither the replacement nor the stripping below
        // reaches them.
        if (n.rfind("TotalProthese_", 0) == 0) continue;
        const std::string before = n;
        // The size test guards compare, which throws when its start lies past the end of the name.
        // This step must precede the stripping below, which would otherwise turn "27_UpperGum"
        // into "27", the name of the tooth's parent object.
        if (n.size() >= 2 && n.compare(2, std::string::npos, "_UpperGum") == 0)
            n = n.substr(0, 2) + "_Master";
        if (n.size() >= 2 && n.compare(2, std::string::npos, "_LowerGum") == 0)
            n = n.substr(0, 2) + "_Master";
        RemoveAll(n, "_UpperGum");
        RemoveAll(n, "_LowerGum");
        if (n != before) go->SetName(n);
    }
}

template <class T> std::shared_ptr<T> LoadOrReport(const std::string& path) {
    auto r = engine::Resources::Load<T>(path);
    if (!r) engine::Log::Error("scene set-up: resource " + path + " not found");
    return r;
}

// The scene model's library, loaded at set-up.
constexpr const char* kGum[6] = {"Textures/Gums_DiffuseMap",
                                 "Textures/Gums_DiffuseMap_unten",
                                 "Textures/Gums_Disease_DiffuseMap",
                                 "Textures/Gums_Disease_DiffuseMap_unten",
                                 "Textures/Gums_Disease_DiffuseMap_symbol",
                                 "Textures/Gums_Disease_DiffuseMap_symbol_unten"};
constexpr const char* kTooth[14] = {"Materials/BackTooth_DiffuseMap",
                                    "Materials/ToothDefault_DiffuseMap",
                                    "Materials/Misc/GoldTooth",
                                    "Materials/Misc/MetallTooth",
                                    "Materials/Misc/CeramicTooth",
                                    "Materials/Misc/KunststoffTooth",
                                    "Materials/Misc/GoldTooth_schraffiert",
                                    "Materials/Misc/MetallTooth_schraffiert",
                                    "Materials/Misc/CeramicTooth_schraffiert",
                                    "Materials/Misc/KunststoffTooth_schraffiert",
                                    "Materials/Misc/ToothZahnstein_DiffuseMap",
                                    "Materials/Misc/BackZahnstein_DiffuseMap",
                                    "Materials/Misc/ToothPlaque_DiffuseMap",
                                    "Materials/Misc/BackPlaque_DiffuseMap"};
constexpr const char* kRoot[3] = {"Materials/wurzelkanal", "Materials/wurzelfuellung",
                                  "Materials/apical_diffuse"};
constexpr const char* kFallbackMaterial = "Materials/weiss";
constexpr const char* kConnectMaterial = "Materials/modell_connect";
constexpr const char* kEnamelCrack = "Textures/EnamelCrack_DiffuseMap";

} // namespace

// Returns the paths that InitializeScene loads, taken from the same constants: 3 single ones, 6
// gum, 14 tooth and 3 root, 26 in all.
std::vector<std::string> Interface::SetUpResources() {
    std::vector<std::string> out = {kFallbackMaterial, kConnectMaterial, kEnamelCrack};
    out.insert(out.end(), std::begin(kGum), std::end(kGum));
    out.insert(out.end(), std::begin(kTooth), std::end(kTooth));
    out.insert(out.end(), std::begin(kRoot), std::end(kRoot));
    return out;
}

// -1 stands for "not moved": BaseSlot then falls back to the tooth's own slot, whereas a zero fill
// would give every tooth the home pose of slot 0.
Interface::Interface() {
    iMovedTo.fill(-1);
}

void Interface::Awake() {
    ReleaseUnused();
    if (auto* go = FindOrReport("UpperGum")) trUpperGum = go->transform();
    if (auto* go = FindOrReport("LowerGum")) trLowerGum = go->transform();
    goUpperGumMorph = FindOrReport("UpperGum_");
    goLowerGumMorph = FindOrReport("LowerGum_");
    goHeadMan = FindOrReport("man_head");
    goHeadWoman = FindOrReport("woman_head");
    goIvories = FindOrReport("Ivories");
    FindMorphComponents();
    // The code that assembles the head scene hands over the camera controller.
    if (!camera.linked()) engine::Log::Warning("scene set-up: no touch camera in the scene");
    InitializeScene();
}

// Names are normalised before any lookup of "_Master" or "_Crown". The home poses are read from
// the objects as they stand, so this has to run before a tooth is moved, raised or tilted;
// otherwise the shifted pose becomes the base for those commands.
void Interface::InitializeScene() {
    NormaliseNames();

    for (int q = 1; q <= 4; ++q)
        for (int t = 1; t <= 8; ++t) {
            // Quadrant and tooth digit map to 0..31, eight slots per quadrant: "11" gives 0, "27"
            // gives 8 * 1 + 7 - 1 = 14 and "48" gives 31.
            const size_t slot = static_cast<size_t>(8 * (q - 1) + t - 1);
            const std::string n = std::to_string(q) + std::to_string(t);
            goFDI[slot] = FindOrReport(n);
            if (goFDI[slot]) {
                vBasePos[slot] = goFDI[slot]->transform()->localPosition;
                vBaseRot[slot] = goFDI[slot]->transform()->localEulerAngles();
            }
        }

    for (int slot = 0; slot < 32; ++slot) {
        auto& row = iCrownMatIndex[static_cast<size_t>(slot)];
        // The columns hold the positions of "zahn", "zahnhals" and "verblendung" in the crown's
        // material list. 0 also remains when the crown or a material is not found, so it does not
        // prove a match.
        row = {0, 0, 0};
        const std::string n = GetFDIForIndex(slot);
        if (!Find(n + "_Master")) Missing(n + "_Master");
        if (!Find(n + "_Preparation")) Missing(n + "_Preparation");
        engine::MeshRenderer* r = Renderer(n + "_Crown");
        if (!r) {
            Missing(n + "_Crown");
            continue;
        }
        const auto& mats = r->materials();
        // Only the first three material slots are examined, and a name must match exactly, "
        // (Instance)" included. If a name occurs twice, the later slot wins.
        for (int j = 0; j < 3 && j < static_cast<int>(mats.size()); ++j) {
            if (!mats[static_cast<size_t>(j)]) continue;
            const std::string& name = mats[static_cast<size_t>(j)]->name;
            if (name == "zahn (Instance)") row[0] = j;
            if (name == "zahnhals (Instance)") row[1] = j;
            if (name == "verblendung (Instance)") row[2] = j;
        }
    }

    iMovedTo.fill(-1);

    shaVertexLit = engine::Shader::Find("Bumped Diffuse");
    shaBumpedDiffuseGums = engine::Shader::Find("Mobile/Diffuse");
    shaBumpedDiffuseGumsTrans = engine::Shader::Find("Transparent/Diffuse");
    shaTransparentVertexWithZ = engine::Shader::Find("Transparent/VertexLit with Z");
    shaDiffuse = engine::Shader::Find("Diffuse");

    maFallbackMaterial = LoadOrReport<engine::Material>(kFallbackMaterial);
    // The loop bounds are written out here, while SetUpResources walks the whole tables, so a
    // longer table needs its bound and the member array enlarged too.
    for (size_t i = 0; i < 6; ++i)
        txGumDiffuse[i] = LoadOrReport<engine::Texture2D>(kGum[i]);
    for (size_t i = 0; i < 14; ++i)
        maToothMaterials[i] = LoadOrReport<engine::Material>(kTooth[i]);
    for (size_t i = 0; i < 3; ++i)
        maBaseRootMaterials[i] = LoadOrReport<engine::Material>(kRoot[i]);
    maModellConnect = LoadOrReport<engine::Material>(kConnectMaterial);
    txEnamelCrack = LoadOrReport<engine::Texture2D>(kEnamelCrack);

    for (int slot = 0; slot < 32; ++slot) {
        auto& base = maToothBaseMaterials[static_cast<size_t>(slot)];
        // Cleared first, so that a tooth without a renderer or a usable material slot ends up with
        // null instead of a copy from an earlier run.
        base.reset();
        engine::MeshRenderer* r = Renderer(GetFDIForIndex(slot) + "_Master");
        const size_t s = static_cast<size_t>(GetMaterialBySide(slot, 0));
        if (!r) continue;
        const auto& mats = r->materials();
        if (s < mats.size() && mats[s])
            base = engine::Material::Copy(*mats[s]);
        else
            engine::Log::Error("scene set-up: " + GetFDIForIndex(slot) + "_Master has no material slot " +
                               std::to_string(s));
    }
}

void Interface::InitializeDenture() {
    HideConnections();
    Hide9er();
    HideET();

    // With bNewBefund set, both gums start at opacity 1 and that is recorded as the last setting.
    // Otherwise the recorded mode and opacity are applied again, so the gum view survives the
    // rebuild.
    if (bNewBefund) {
        SetGumOpacity(BG_BothGums, 1);
        eLastGumMode = BG_BothGums;
        fLastGumOpacity = 1;
    } else {
        SetGumOpacity(eLastGumMode, fLastGumOpacity);
    }

    for (int slot = 0; slot < 32; ++slot) {
        const std::string n = GetFDIForIndex(slot);
        // A tooth that the set-up reported missing is left out; the others are rebuilt.
        if (!goFDI[static_cast<size_t>(slot)]) continue;
        // Caught per tooth: a SceneError drops the remaining steps of this tooth only, and the
        // loop goes on with the next one.
        try {
            HideToothObjects(n);
            ShowObject(n, 0, BOI_GesunderZahn, BMI_Zahn, -1, -1, -1);
            // MoveTooth comes first because the other two start from the slot in iMovedTo. If "16"
            // had been moved to "15", raising it first would use the home position of "15". After
            // MoveTooth("16", "16") slot 5 maps to itself, and zero offset and tilt give its own
            // home pose.
            MoveTooth(n, n);
            ElevateTooth(n, 0);
            TipTooth(n, 0, 0);
            ShrinkMaterials(n);
        } catch (const SceneError& e) {
            engine::Log::Error("rebuild of tooth " + n + ": " + e.what());
        }
    }
    ReleaseUnused();
}

} // namespace sarnevo
