// A small scene built in code for render tests: a camera looking along +Z from z = -5 at the origin,
// and helpers for flat-coloured quads and cubes. Pixels are read from the headless framebuffer.
#pragma once

#include "engine/assets/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/DrawList.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sarnevo::test {

inline int ColorDistance(engine::Color32 a, engine::Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Prints as "(r, g, b, a)" in failures.
inline std::string Str(engine::Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 120;
    const engine::Color defaultAmbient_ = engine::RenderSettings::ambientLight();

    void SetUp() override {
        std::string err;
        ASSERT_TRUE(engine::Headless::Open(W, H, 160, &err)) << err;
        engine::SceneManager::CreateEmptyScene("render-test");
        engine::Input::Reset();
        engine::CurrentDrawList().Clear();
    }
    // Closed after each test: its hooks (input, render) must not reach into other tests' frames.
    void TearDown() override {
        engine::SceneManager::UnloadAll();
        engine::CurrentDrawList().Clear();
        engine::Headless::Close();
        engine::RenderSettings::SetAmbientLight(defaultAmbient_);
    }

    engine::Camera* AddCamera(const std::string& name = "Camera", engine::Color bg = {0, 0, 0, 1}) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->localPosition = {0, 0, -5};
        auto* cam = go->AddComponent<engine::Camera>();
        cam->backgroundColor = bg;
        cam->fieldOfView = 60;
        return cam;
    }
    // A light shining straight along +Z, so faces turned to the camera get its full colour.
    engine::Light* AddFrontLight(float intensity = 1.0f) {
        auto* go = engine::GameObject::Create("Light");
        auto* l = go->AddComponent<engine::Light>();
        l->intensity = intensity;
        engine::RenderSettings::SetAmbientLight({0, 0, 0, 1});
        return l;
    }
    static std::shared_ptr<engine::Material> MakeMaterial(const char* shader, engine::Color c,
                                                          std::shared_ptr<engine::Texture2D> tex = nullptr) {
        auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
        m->name = shader;
        m->color = c;
        m->mainTexture = std::move(tex);
        return m;
    }
    engine::GameObject* AddQuad(const char* shader, engine::Color c, engine::Vector3 pos, float size = 2,
                                std::shared_ptr<engine::Texture2D> tex = nullptr) {
        auto* go = engine::CreatePrimitive(engine::PrimitiveType::Quad, std::string("Quad ") + shader);
        go->transform()->localPosition = pos;
        go->transform()->localScale = {size, size, 1};
        go->GetComponent<engine::MeshRenderer>()->SetSharedMaterials(
            {MakeMaterial(shader, c, std::move(tex))});
        return go;
    }
    engine::Image Render() {
        RunFrames(1);
        return engine::Headless::ReadPixels();
    }
    static engine::Color32 Center(const engine::Image& img) { return img.At(img.width / 2, img.height / 2); }
};

} // namespace sarnevo::test
