#include "Studio.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/Headless.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "gallery/Pictures.h"
#include "scene/Interface.h"
#include "shell/Global.h"
#include "shell/HeadScene.h"

#include "engine/assets/GltfLoader.h"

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
    // What the 3D screen's controller gives its camera.
    if (auto* cam = engine::GameObject::Find("MainCamera"))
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
