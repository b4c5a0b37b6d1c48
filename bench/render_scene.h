// The scene the render benchmarks draw: a stand-in with the head scene's proportions (about 145k
// triangles drawn: a head, two gums, 32 teeth of three parts, and 32 hidden roots; all five looks)
// until the generated head scene can be loaded here.
#pragma once

#include "engine/assets/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

#include <memory>
#include <string>

namespace sarnevo::bench {

// Fills a square texture with reproducible grain: the seed is passed by value and advanced once
// per pixel in row order, so the same size and seed give the same image on every run.
inline std::shared_ptr<engine::Texture2D> NoiseTexture(int size, uint32_t seed) {
    auto t = std::make_shared<engine::Texture2D>(size, size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top six bits of the 32-bit state add 0 to 63, so v stays within 180 to 243. The
            // casts therefore never wrap, and the lowest blue value is 140.
            const auto v = static_cast<uint8_t>(180 + (seed >> 26));
            t->SetPixel32(x, y, {v, static_cast<uint8_t>(v - 20), static_cast<uint8_t>(v - 40), 255});
        }
    t->Apply();
    return t;
}

// Builds the objects in a fresh scene. Textures, materials and the tooth and root meshes are
// created once and shared through shared_ptr, so the loop over the teeth adds only objects and
// components.
inline void BuildHeadLikeScene() {
    using namespace engine;
    SceneManager::CreateEmptyScene("bench-head");
    auto* camGo = GameObject::Create("MainCamera");
    camGo->SetTag("MainCamera");
    camGo->transform()->localPosition = {0, 0, -9};
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 40;
    GameObject::Create("Light")->AddComponent<Light>();

    auto skin = NoiseTexture(512, 1), enamel = NoiseTexture(128, 2), gum = NoiseTexture(256, 3);
    // 128, 128, 255 encodes a normal pointing almost straight out of the surface, so the
    // bump-mapped material reads a second texture without visible relief.
    auto flatBump = std::make_shared<Texture2D>(64, 64, true);
    flatBump->Fill({128, 128, 255, 255});
    flatBump->Apply();
    auto mat = [](const char* shader, std::shared_ptr<Texture2D> tex, Color c) {
        auto m = std::make_shared<Material>(Shader::Find(shader));
        m->name = shader;
        m->mainTexture = std::move(tex);
        m->color = c;
        return m;
    };
    // Six materials cover five shaders, as head and gums share one. The root material sits only on
    // renderers that are disabled below.
    auto head = mat("Mobile/Diffuse", skin, {1, 0.85f, 0.75f, 1});
    auto gums = mat("Mobile/Diffuse", gum, {0.9f, 0.5f, 0.5f, 1});
    auto tooth = mat("Diffuse", enamel, {1, 1, 0.95f, 1});
    auto neck = mat("Bumped Diffuse", enamel, {0.95f, 0.9f, 0.8f, 1});
    neck->SetTexture("_BumpMap", flatBump);
    auto veneer = mat("Transparent/Diffuse", enamel, {1, 1, 1, 0.6f});
    auto root = mat("Transparent/VertexLit with Z", enamel, {1, 0.95f, 0.8f, 0.5f});

    auto* h = GameObject::Create("man_head");
    h->transform()->localScale = {5, 6, 5.5f};
    h->transform()->localPosition = {0, 1, 2};
    h->AddComponent<MeshFilter>()->mesh = Primitives::Sphere(200, 150);
    h->AddComponent<MeshRenderer>()->SetSharedMaterials({head});
    for (int jaw = 0; jaw < 2; ++jaw) {
        auto* g = GameObject::Create(jaw ? "LowerGum" : "UpperGum");
        g->transform()->localPosition = {0, jaw ? -0.7f : 0.7f, -1};
        g->transform()->localScale = {3.2f, 0.8f, 2.6f};
        g->AddComponent<MeshFilter>()->mesh = Primitives::Sphere(100, 50);
        g->AddComponent<MeshRenderer>()->SetSharedMaterials({gums});
    }
    // One tooth mesh with three sub-meshes, as crowns have (body, neck, veneer).
    auto toothMesh = Primitives::Sphere(40, 26);
    {
        auto& all = toothMesh->subMeshes[0];
        // Dividing by 9 before multiplying by 3 keeps each cut on a triangle boundary. 6240
        // indices give 693 * 3 = 2079, so a and b hold 693 triangles each and c takes the
        // remaining 694.
        const size_t third = all.size() / 9 * 3;
        std::vector<uint32_t> a(all.begin(), all.begin() + static_cast<long>(third)),
            b(all.begin() + static_cast<long>(third), all.begin() + static_cast<long>(2 * third)),
            c(all.begin() + static_cast<long>(2 * third), all.end());
        // The three lists are copies, which matters because this assignment replaces the list that
        // all refers to; all must not be used afterwards.
        toothMesh->subMeshes = {a, b, c};
    }
    auto rootMesh = Primitives::Sphere(30, 20);
    for (int i = 0; i < 32; ++i) {
        // Spreads 16 teeth evenly and symmetrically about zero, from -7.5 / 16 * 3 = -1.406 to
        // +1.406 radians. The middle teeth get the lowest z, nearest the camera at z = -9.
        const float angle = (static_cast<float>(i % 16) - 7.5f) / 16.0f * 3.0f;
        const float y = i < 16 ? 0.35f : -0.35f;
        auto* t = GameObject::Create(std::to_string(11 + i));
        t->transform()->localPosition = {2.6f * std::sin(angle), y, -1 - 2.0f * std::cos(angle)};
        // bench/render_materials.cpp looks up "11_Master", the crown made at i = 0, so a change to
        // this naming breaks that lookup.
        auto* crown = GameObject::Create(std::to_string(11 + i) + "_Master", t->transform());
        crown->transform()->localScale = {0.32f, 0.45f, 0.3f};
        crown->AddComponent<MeshFilter>()->mesh = toothMesh;
        // Listed in the order of the sub-meshes a, b and c.
        crown->AddComponent<MeshRenderer>()->SetSharedMaterials({tooth, neck, veneer});
        auto* r = GameObject::Create(std::to_string(11 + i) + "_Root", t->transform());
        // The offset is relative to the unscaled tooth object, not to the crown, and points away
        // from the other row: upper roots end at y = 0.35 + 0.45 = 0.8, lower ones at -0.8.
        r->transform()->localPosition = {0, i < 16 ? 0.45f : -0.45f, 0};
        r->transform()->localScale = {0.2f, 0.6f, 0.2f};
        r->AddComponent<MeshFilter>()->mesh = rootMesh;
        auto* rr = r->AddComponent<MeshRenderer>();
        rr->SetSharedMaterials({root});
        rr->enabled = false; // separate roots are hidden until a findings string shows them
    }
}

} // namespace sarnevo::bench
