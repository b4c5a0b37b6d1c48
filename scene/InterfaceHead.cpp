// Everything that is not a single tooth: visibility of head and teeth, head display modes, gender,
// mouth, camera focus, and the colour, opacity and recession of the gums.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include "engine/anim/Morph.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace sarnevo {

using namespace detail;
using engine::Color;

namespace {

engine::Camera* CameraNamed(std::string_view name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

// A fresh copy of every material of the renderer, changed by fn, written back.
template <class Fn> void Restyle(engine::MeshRenderer* r, Fn fn) {
    // Works on copies so that library materials and other objects sharing them keep their look.
    // Empty slots stay empty and in place, because the position in the list ties a material to its
    // part of the mesh.
    if (!r) return;
    std::vector<std::shared_ptr<engine::Material>> list = r->materials();
    for (auto& m : list) {
        if (!m) continue;
        m = engine::Material::Copy(*m);
        fn(*m);
    }
    r->SetMaterials(std::move(list));
}

} // namespace

// Goes through the stored pointers because Find sees active objects only: once hidden, a head
// could not be found by name to be shown again. Both heads become active here; SetMode decides
// through the renderers which one is seen.
void Interface::Set3DVisualization(bool show) {
    for (engine::GameObject* go : {goIvories, goHeadWoman, goHeadMan})
        if (go) go->SetActive(show);
}

// Only records the choice and ignores other values. The visible head changes with the next
// SetMode, which reads iGender.
void Interface::SetGender(int iNewGender) {
    if (iNewGender == BG_Male || iNewGender == BG_Female) iGender = iNewGender;
}

void Interface::SetMode(int iNewMode) {
    if (iNewMode < BM_SolidHead || iNewMode > BM_180Denture) return;
    const int previous = iMode;
    // iMode must be set before the two calls that depend on it, SetParamsHead here and
    // SetCameraFocus at the end, since both choose by the current mode.
    iMode = iNewMode;
    SetParamsHead(fCurrentMouthAngle);

    const bool woman = iGender != BG_Male;
    engine::GameObject* head = woman ? goHeadWoman : goHeadMan;
    engine::MeshRenderer* headRenderer = RendererOf(head);
    // Both heads, hair and tongue go off first, and each mode then switches on what it needs. This
    // also removes the other head after a change of gender, and modes without a branch of their
    // own show no head.
    for (engine::GameObject* h : {goHeadWoman, goHeadMan})
        if (auto* r = RendererOf(h)) r->enabled = false;
    engine::MeshRenderer* hair = Renderer("Hair");
    engine::MeshRenderer* tongue = Renderer("Tongue");
    if (hair) hair->enabled = false;
    if (tongue) tongue->enabled = false;

    const engine::Shader* opaque = engine::Shader::Find("Mobile/Diffuse");
    const engine::Shader* seeThrough = engine::Shader::Find("Transparent/VertexLit with Z");
    engine::Camera* mainCam = CameraNamed("MainCamera");
    engine::Camera* secondCam = CameraNamed("SecondCam");
    // The basic state is one camera that draws teeth and head over a solid background. It is
    // restored on every call, so the changes made for the transparent head do not carry over into
    // other modes.
    if (mainCam) {
        mainCam->cullingMask = engine::LayerMask::GetMask({"Ivories", "Default"});
        mainCam->clearFlags = engine::CameraClearFlags::SolidColor;
    }
    if (secondCam) secondCam->enabled = false;

    if (iMode == BM_SolidHead) {
        if (!woman && tongue) tongue->enabled = true;
        if (woman && hair) {
            hair->enabled = true;
            // Only materials with exactly the see-through shader are switched back; those with
            // other shaders keep them. The transparent branch does the same in the other
            // direction.
            Restyle(hair, [&](engine::Material& m) {
                if (m.shader == seeThrough) m.shader = opaque;
            });
        }
        if (headRenderer) {
            headRenderer->enabled = true;
            Restyle(headRenderer, [&](engine::Material& m) {
                if (m.shader == seeThrough) m.shader = opaque;
            });
        }
        if (camera.SetZoom) camera.SetZoom(20, 80, 250);
    } else if (iMode == BM_TransparentHead) {
        // The main camera gives up the Ivories layer and clears depth only, so the picture already
        // drawn remains and the see-through head blends over it.
        if (mainCam) {
            mainCam->cullingMask = engine::LayerMask::GetMask({"Default"});
            mainCam->clearFlags = engine::CameraClearFlags::Depth;
        }
        if (secondCam) secondCam->enabled = true;
        if (woman && hair) {
            hair->enabled = true;
            Restyle(hair, [&](engine::Material& m) {
                if (m.shader == opaque) m.shader = seeThrough;
                m.color = Color(1, 1, 1, 0.5f);
            });
        }
        if (headRenderer) {
            headRenderer->enabled = true;
            Restyle(headRenderer, [&](engine::Material& m) {
                if (m.shader == opaque) m.shader = seeThrough;
                // The names are compared with their " (Instance)" ending; a material without it
                // falls through to 0.5. The tongue vanishes at 0, the throat stays faint at 0.2
                // and the rest is half transparent.
                const float a = m.name == "_Tongue_DiffuseMap (Instance)"   ? 0.0f
                                : m.name == "_Throat_DiffuseMap (Instance)" ? 0.2f
                                                                            : 0.5f;
                m.color = Color(1, 1, 1, a);
            });
        }
        if (camera.SetZoom) camera.SetZoom(20, 80, 250);
    } else {
        if (camera.SetDefaultZoom) camera.SetDefaultZoom();
    }

    SetCameraFocus(woman ? "Frau" : "Default");
    // On leaving the 180 view this closes the mouth and stores 0, overriding the opening applied
    // again at the top. On entering it, the call repeats the fixed pose.
    if (previous != iMode && (previous == BM_180Denture || iMode == BM_180Denture)) SetParamsHead(0);
    ReleaseUnused();
}

void Interface::SetParamsHead(float fMouth) {
    // The 180 view has fixed jaw angles and ignores fMouth. It returns before the value is stored,
    // so fCurrentMouthAngle keeps the opening from before.
    if (iMode == BM_180Denture) {
        if (trUpperGum) trUpperGum->SetLocalEulerAngles({-90, 0, 0});
        if (trLowerGum) trLowerGum->SetLocalEulerAngles({0, 0, 0});
        PoseMouth(0);
        return;
    }
    if (trUpperGum) trUpperGum->SetLocalEulerAngles({90, 0, 0});
    // Despite the name of the field that stores it, the value is a fraction of the full opening:
    // ShowBefund_ divides by 30, so 15 degrees arrive as 0.5. The pose is clamped to 0..1 while
    // the field keeps the raw value; MorphMouth clamps for itself.
    PoseMouth(engine::Mathf::Clamp01(fMouth));
    fCurrentMouthAngle = fMouth;
    StartRoutine(MorphMouth(fMouth));
}

void Interface::SetParamsHead(float fPitch, float fRotation, float fScale, float fMouth) {
    // Without a linked camera the view settings are skipped, but the mouth is still set.
    if (camera.linked()) {
        camera.SetRotation(fRotation);
        camera.SetPitch(fPitch);
        camera.SetScale(fScale);
    }
    SetParamsHead(fMouth);
}

// Matches the face to the jaw pose: 0.5 becomes 50 percent on the "Mouth" channel. The updater is
// held in a local variable, so the one switched on is also the one switched off a frame later,
// even if the gender changes in between.
engine::Routine Interface::MorphMouth(float fValue) {
    const float value = engine::Mathf::Clamp01(fValue);
    const bool woman = iGender != BG_Male;
    engine::MorphUpdater* updater = woman ? mmModifyObjHeadWoman : mmModifyObjHeadMan;
    engine::MorphComponent* morph = woman ? mmMorphHeadWoman : mmMorphHeadMan;
    if (updater) updater->enabled = true;
    SetMorphChannel(morph, "Mouth", value * 100);
    co_await engine::NextFrame{};
    if (updater) updater->enabled = false;
}

void Interface::SetCameraFocus(const std::string& sTarget) {
    std::string name = sTarget;
    // Both names mean the standard view and depend only on the mode; any other name is taken as a
    // scene object. If that object is not found, the camera keeps its target.
    if (sTarget == "Default" || sTarget == "Frau")
        name = iMode == BM_180Denture ? "Rotation180" : "DefaultTarget";
    engine::GameObject* go = Find(name);
    if (!go) return;
    if (camera.SetTarget) camera.SetTarget(go->transform());
}

void Interface::SetGumOpacity(int iGums, float fOpacity) {
    const Color gum(1, 1, 1, fOpacity);
    // The pieces in tooth gaps get half the gum's opacity: 0.6 gives 0.3. The opaque shaders are
    // used only at exactly 1.0.
    const Color gap(0.85f, 0.85f, 0.85f, engine::Mathf::Clamp01(fOpacity * 0.5f));
    const bool transparent = fOpacity != 1.0f;

    // Styles one jaw: the gum, then the gap pieces of its 16 slots, 0..15 above and 16..31 below.
    // Without a gum renderer it reports false and leaves the gap pieces alone.
    auto jaw = [&](engine::GameObject* gumObject, int firstSlot) {
        engine::MeshRenderer* r = RendererOf(gumObject);
        if (!r) return false;
        Restyle(r, [&](engine::Material& m) {
            m.color = gum;
            m.shader = transparent ? shaBumpedDiffuseGumsTrans : shaBumpedDiffuseGums;
        });
        for (int slot = firstSlot; slot < firstSlot + 16; ++slot)
            Restyle(Renderer(GetFDIForIndex(slot) + "_Missing"), [&](engine::Material& m) {
                m.color = gap;
                m.shader = transparent ? shaBumpedDiffuseGumsTrans : shaDiffuse;
            });
        return true;
    };
    // A jaw that fails ends the call, so the last mode and opacity are remembered only when each
    // requested jaw was done. Both values are static and thus shared by all instances.
    if (iGums == BG_BothGums || iGums == BG_UpperGum)
        if (!jaw(goUpperGumMorph, 0)) return;
    if (iGums == BG_BothGums || iGums == BG_LowerGum)
        if (!jaw(goLowerGumMorph, 16)) return;
    eLastGumMode = iGums;
    fLastGumOpacity = fOpacity;
}

void Interface::DyeGums(int iGumAction) {
    if (iGumAction < BDA_Standard || iGumAction > BDA_Mundkrankheit_Symbolisch) return;
    // The textures lie in pairs, upper jaw first: action 2 uses entries 4 and 5, the last of the
    // six.
    const size_t upper = static_cast<size_t>(2 * iGumAction);
    for (auto [go, entry] : {std::pair{goUpperGumMorph, upper}, std::pair{goLowerGumMorph, upper + 1}}) {
        const TexturePtr& tex = txGumDiffuse[entry];
        if (!tex) throw SceneError("gum texture " + std::to_string(entry) + " not available");
        engine::MeshRenderer* r = RendererOf(go);
        if (!r || r->materialCount() == 0) continue;
        std::vector<MaterialPtr> list = r->materials();
        // Only the first slot carries the dyed gum texture. It is copied before the change so that
        // others sharing the material keep theirs; the count check above makes index 0 valid.
        list[0] = engine::Material::Copy(*list[0]);
        list[0]->mainTexture = tex;
        r->SetMaterials(std::move(list));
    }
    ReleaseUnused();
}

void Interface::SetGumWeight(const std::string& sFDI, float fWeight) {
    StartRoutine(MorphGums(sFDI, fWeight));
}

// Takes the name by value because a routine can outlive the caller's string.
engine::Routine Interface::MorphGums(std::string sFDI, float fWeight) {
    const int slot = RequireSlot(sFDI);
    engine::GameObject* gum = slot < 16 ? goUpperGumMorph : goLowerGumMorph;
    std::string channel = "zfo_" + sFDI;
    // Index 4 is the first digit after "zfo_". The lower jaw's channels have their sides swapped
    // against the tooth numbers, so 36 drives zfo_46 and 43 drives zfo_33, while 16 keeps zfo_16.
    if (slot >= 16) channel[4] = sFDI[0] == '3' ? '4' : '3';
    const float weight = engine::Mathf::Clamp01(fWeight);
    engine::MorphUpdater* updater = UpdaterOf(gum);
    if (updater) updater->enabled = true;
    SetMorphChannel(MorphOf(gum), channel, weight * 100);
    co_await engine::NextFrame{};
    if (updater) updater->enabled = false;
}

} // namespace sarnevo
