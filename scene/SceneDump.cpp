/*
 * Collects the state of the interface and of the running scene into one JSON object: global
 * values, then the camera, the 32 tooth slots, the visible mesh renderers with their materials,
 * and the gum weights. Keys keep the order in which they are assigned, because ordered_json
 * preserves insertion order, so reordering the assignments changes the text of the dump. A missing
 * camera, tooth object, material or active scene becomes null, a default value or an empty list,
 * so the shape of the result stays the same.
 */
#include "scene/SceneDump.h"

#include "engine/anim/Morph.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"

#include <cinttypes>
#include <cstdio>

namespace sarnevo {

using nlohmann::ordered_json;

namespace {
ordered_json Vec(engine::Vector3 v) {
    return ordered_json::array({v.x, v.y, v.z});
}
} // namespace

// A 256 by 128 texture with no resource path and the hash 0xab gives
// "generated:256x128:00000000000000ab". The hash is padded to 16 digits, and even the longest
// numbers fit the 64-byte buffer.
ordered_json TextureRef(const engine::Texture2D* t) {
    if (!t) return nullptr;
    if (auto path = engine::Resources::PathOf(t)) return *path;
    char buf[64];
    std::snprintf(buf, sizeof buf, "generated:%dx%d:%016" PRIx64, t->width(), t->height(), t->PixelHash());
    return std::string(buf);
}

ordered_json DumpScene(const Interface& itf) {
    ordered_json out;
    out["mode"] = itf.iMode;
    out["gender"] = itf.iGender;
    out["mouth"] = itf.fCurrentMouthAngle;

    ordered_json cam = ordered_json::object();
    engine::Camera* main = nullptr;
    if (engine::GameObject* go = engine::GameObject::Find("MainCamera"))
        main = go->GetComponent<engine::Camera>();
    const CameraLink& link = itf.camera;
    // Without a "MainCamera" object, or without a camera on it, the field of view is reported as
    // 0. The link's callables may be unset, so each is tested before it is called.
    cam["fov"] = main ? main->fieldOfView : 0.0f;
    cam["yaw"] = link.Yaw ? link.Yaw() : 0.0f;
    cam["pitch"] = link.Pitch ? link.Pitch() : 0.0f;
    cam["target"] = link.LastTargetName ? link.LastTargetName() : std::string("DefaultTarget");
    out["camera"] = cam;

    ordered_json teeth = ordered_json::array();
    for (int slot = 0; slot < 32; ++slot) {
        // A slot without an object still gets its entry, with null vectors, so the index in
        // "teeth" stays the slot number.
        const engine::GameObject* go = itf.goFDI[static_cast<size_t>(slot)];
        ordered_json t;
        t["name"] = GetFDIForIndex(slot);
        t["localPosition"] = go ? Vec(go->transform()->localPosition) : ordered_json(nullptr);
        t["localEulerAngles"] = go ? Vec(go->transform()->localEulerAngles()) : ordered_json(nullptr);
        t["movedTo"] = itf.iMovedTo[static_cast<size_t>(slot)];
        teeth.push_back(std::move(t));
    }
    out["teeth"] = std::move(teeth);

    ordered_json objects = ordered_json::array();
    if (engine::Scene* scene = engine::Scene::active())
        for (engine::GameObject* go : scene->AllObjects()) {
            auto* r = go->GetComponent<engine::MeshRenderer>();
            // Objects that are switched off, by their renderer or by an inactive parent, are left
            // out.
            if (!r || !r->enabled || !go->activeInHierarchy()) continue;
            ordered_json o;
            o["name"] = go->name();
            ordered_json mats = ordered_json::array();
            for (const auto& m : r->sharedMaterials()) {
                // An empty material keeps its place as null, so the later entries still line up
                // with the renderer's material slots.
                if (!m) {
                    mats.push_back(nullptr);
                    continue;
                }
                ordered_json mj;
                mj["name"] = m->name;
                mj["shader"] = m->shader ? m->shader->name : std::string();
                mj["color"] = ordered_json::array({m->color.r, m->color.g, m->color.b, m->color.a});
                mj["mainTexture"] = TextureRef(m->mainTexture.get());
                mats.push_back(std::move(mj));
            }
            o["materials"] = std::move(mats);
            objects.push_back(std::move(o));
        }
    out["objects"] = std::move(objects);

    // Gum recession per tooth number, 0–1: the gums' morph channels "zfo_…", whose lower-jaw names
    // carry the tooth of the other side (quadrants 3 and 4 swapped).
    ordered_json gums = ordered_json::object();
    for (engine::GameObject* gum : {itf.goUpperGumMorph, itf.goLowerGumMorph})
        if (const engine::MorphComponent* morph = gum ? gum->GetComponent<engine::MorphComponent>() : nullptr)
            for (const auto& ch : morph->channels()) {
                // Six characters are the four of the prefix plus a two-digit tooth number, which
                // is what makes tooth[0] below valid.
                if (ch.name.size() != 6 || ch.name.rfind("zfo_", 0) != 0) continue;
                std::string tooth = ch.name.substr(4);
                // On the lower gum "zfo_36" is reported as tooth 46 and "zfo_46" as tooth 36.
                // Upper names are taken as they are.
                if (gum == itf.goLowerGumMorph) tooth[0] = tooth[0] == '3' ? '4' : '3';
                gums[tooth] = ch.percent / 100;
            }
    out["gumWeights"] = std::move(gums);
    out["stoppedAt"] = itf.iLastStoppedAt ? ordered_json(*itf.iLastStoppedAt) : ordered_json(nullptr);
    return out;
}

} // namespace sarnevo
