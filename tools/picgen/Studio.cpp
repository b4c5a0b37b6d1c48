#include "Studio.h"

#include "engine/assets/GltfLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "gallery/Pictures.h"
#include "scene/Interface.h"
#include "shell/Global.h"
#include "viewer/HeadScene.h"
#include "viewer/TouchCameraController.h"

#include <tuple>

namespace picgen {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 600;
} // namespace

bool Studio::Open(std::string* error) {
    if (!engine::Headless::Open(sarnevo::Pictures::kWidth, sarnevo::Pictures::kHeight, 160, error))
        return false;
    // Frames between pictures only advance the scene; each picture is drawn once, on request.
    engine::Renderer::RemoveHooks();
    engine::RegisterGltfScene("brenvik", "Scenes/brenvik",
                              [](engine::Scene&) { sarnevo::AddHeadSceneComponents(); });
    engine::SceneManager::LoadScene("brenvik");
    engine::Engine::Frame(kFrame); // Awake and Start of the scene's components
    model_ = engine::FindObjectOfType<sarnevo::Interface>();
    if (!model_) {
        if (error) *error = "the head scene has no scene model (Scenes/brenvik did not load)";
        return false;
    }
    // Frames for props, taken while the jaws are at rest (no findings applied yet).
    auto* ivories = engine::GameObject::Find("Ivories");
    auto* upperGum = engine::GameObject::Find("UpperGum");
    auto* lowerGum = engine::GameObject::Find("LowerGum");
    if (!ivories || !upperGum || !lowerGum) {
        if (error) *error = "the head scene has no Ivories, UpperGum or LowerGum";
        return false;
    }
    jaw_ = ivories->transform();
    for (auto [frame, jaw, name] : {std::tuple{&upper_, upperGum, "PictureUpperFrame"},
                                    std::tuple{&lower_, lowerGum, "PictureLowerFrame"}}) {
        auto* go = engine::GameObject::Create(name, jaw_);
        go->transform()->SetParent(jaw->transform(), true);
        *frame = go->transform();
    }
    for (auto* r : ivories->GetComponentsInChildren<engine::MeshRenderer>(true))
        loaded_.emplace_back(r, r->sharedMaterials());
    // Camera focus points at the middle of each arch, for views of a whole arch ("5|PictureUpperArch||").
    for (auto [frame, name, at] : {std::tuple{upper_, "PictureUpperArch", engine::Vector3(0, 6, 2)},
                                   std::tuple{lower_, "PictureLowerArch", engine::Vector3(0, -6, 2)}}) {
        auto* go = engine::GameObject::Create(name, frame);
        go->transform()->localPosition = at;
    }
    // What the 3D screen's controller gives its camera.
    // The second camera draws the background in the see-through head mode, so it gets the colour too.
    for (const char* name : {"MainCamera", "SecondCam"})
        if (auto* cam = engine::GameObject::Find(name))
            if (auto* c = cam->GetComponent<engine::Camera>()) {
                c->backgroundColor = sarnevo::Global::bgColor3D;
                c->backgroundColor.a = 1;
            }
    return true;
}

void Studio::Close() {
    Clear();
    engine::SceneManager::UnloadAll();
    engine::Headless::Close();
    model_ = nullptr;
}

bool Studio::Apply(const std::string& findings, std::string* error) {
    // Back to the head scene as it loads (male head, solid mode, mouth closed, no gum recession, camera
    // at rest, the denture's materials as loaded): a new
    // string takes the camera focus with the jaw where the last view left it, so without this each
    // picture would depend on the one made before it.
    for (auto& [r, mats] : loaded_)
        r->SetSharedMaterials(mats);
    model_->SetGender(0);
    model_->SetMode(0);
    model_->SetParamsHead(0);
    for (int q = 1; q <= 4; ++q) // gum recession stays from string to string
        for (int p = 1; p <= 8; ++p)
            model_->SetGumWeight(std::to_string(10 * q + p), 0);
    if (auto* tc = engine::FindObjectOfType<sarnevo::TouchCameraController>()) tc->ResetView();
    for (int i = 0; i < kMaxFrames && model_->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    sarnevo::Interface::SetBefund(findings, "", "");
    model_->ShowBefund(0);
    int i = 0;
    for (; i < kMaxFrames && model_->runningRoutines() > 0; ++i)
        engine::Engine::Frame(kFrame);
    if (model_->runningRoutines() > 0) {
        if (error) *error = "the scene model was still busy after " + std::to_string(kMaxFrames) + " frames";
        return false;
    }
    // The frame after: the camera follows its new target and the morphs are applied.
    engine::Engine::Frame(kFrame);
    return true;
}

engine::GameObject* Studio::Stage(engine::GameObject* go) {
    staged_.push_back(go);
    return go;
}

void Studio::OnClear(std::function<void()> undo) {
    undo_.push_back(std::move(undo));
}

void Studio::Clear() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        (*it)();
    undo_.clear();
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it)
        engine::DestroyImmediate(*it);
    staged_.clear();
}

std::shared_ptr<engine::Texture2D> Studio::Render() {
    engine::Renderer::RenderScene();
    engine::Image img = engine::Renderer::ReadPixels();
    std::vector<engine::Color32> px = std::move(img.pixels);
    for (auto& p : px)
        p.a = 255;
    return std::make_shared<engine::Texture2D>(img.width, img.height, std::move(px), false);
}

} // namespace picgen
