// The generated head scene with the scene model on it, as the tests and benchmarks of the scene model
// use it: the touch camera on "MainCamera" orbiting "CameraTarget", the scene model and the collector
// of marked objects on an object of their own.
#pragma once

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/render/MeshRenderer.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"
#include "shell/GarbageCollector.h"
#include "viewer/HeadScene.h"
#include "viewer/TouchCameraController.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace sarnevo::test {

inline constexpr const char* kHeadTestScene = "brenvik-under-test";

// Runs after the scene's objects are loaded and before the scene's components are added (tests of
// incomplete scenes remove objects here).
inline std::function<void()>& BeforeComponents() {
    static std::function<void()> f;
    return f;
}

// Loads the head scene (replacing the active one) and runs its first frame; returns the scene model.
inline Interface* LoadHeadScene(std::function<void()> beforeComponents = {}) {
    BeforeComponents() = std::move(beforeComponents);
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::RegisterGltfScene(kHeadTestScene, "Scenes/brenvik", [](engine::Scene&) {
            if (BeforeComponents()) BeforeComponents()();
            sarnevo::AddHeadSceneComponents();
        });
    }
    engine::SceneManager::LoadScene(kHeadTestScene);
    engine::Engine::Frame(1.0f / 60.0f);
    return engine::FindObjectOfType<Interface>();
}

// Hands a findings string to the scene model as the 3D screen does and runs frames until the show
// routine (and the morphs it started) are done.
inline void ShowFindings(Interface& itf, const std::string& findings, int nr = 0) {
    Interface::SetBefund(nr == 0 ? findings : "", nr == 1 ? findings : "", nr == 2 ? findings : "");
    itf.ShowBefund(nr);
    for (int i = 0; i < 20 && itf.runningRoutines() > 0; ++i)
        engine::Engine::Frame(1.0f / 60.0f);
}

// The renderer of the object of that name (null when there is none).
inline engine::MeshRenderer* R(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<engine::MeshRenderer>() : nullptr;
}

// Names of the objects whose renderers are on, active ones only.
inline std::set<std::string> ShownObjects() {
    std::set<std::string> out;
    if (engine::Scene* s = engine::Scene::active())
        for (engine::GameObject* go : s->AllObjects())
            if (auto* r = go->GetComponent<engine::MeshRenderer>();
                r && r->enabled && go->activeInHierarchy())
                out.insert(go->name());
    return out;
}

// Loading the scene takes most of a second, so the tests of a binary share one load. Each test starts
// from a rebuild of new findings in the solid-head mode of the male head; a test that changes the
// scene's structure marks it for a fresh load.
class HeadSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!itf_ || dirty_ || !engine::Scene::active() ||
            engine::Scene::active()->name() != kHeadTestScene ||
            engine::FindObjectOfType<Interface>() != itf_) {
            itf_ = LoadHeadScene();
            dirty_ = false;
        }
        ASSERT_NE(itf_, nullptr);
        itf_->SetGender(BG_Male);
        itf_->SetMode(BM_SolidHead);
        ShowFindings(*itf_, "");
        baseline_ = ShownObjects();
    }
    void MarkSceneChanged() { dirty_ = true; }
    // Objects switched on and off since the rebuild of SetUp.
    std::set<std::string> Added() const {
        std::set<std::string> out;
        for (const auto& n : ShownObjects())
            if (!baseline_.count(n)) out.insert(n);
        return out;
    }
    std::set<std::string> Removed() const {
        const auto now = ShownObjects();
        std::set<std::string> out;
        for (const auto& n : baseline_)
            if (!now.count(n)) out.insert(n);
        return out;
    }
    Interface& itf() { return *itf_; }

    inline static Interface* itf_ = nullptr;
    inline static bool dirty_ = false;
    std::set<std::string> baseline_;
};

} // namespace sarnevo::test
