/*
 * Finds the scene's objects by name and attaches components to them, so the scene must be loaded
 * first; a missing camera or target is skipped, while SceneModel is created on every call.
 */
#include "shell/HeadScene.h"

#include "engine/core/GameObject.h"
#include "scene/Interface.h"
#include "shell/GarbageCollector.h"
#include "viewer/TouchCameraController.h"

namespace sarnevo {

void AddHeadSceneComponents() {
    if (auto* cam = engine::GameObject::Find("MainCamera")) {
        auto* tc = cam->AddComponent<TouchCameraController>();
        if (auto* t = engine::GameObject::Find("CameraTarget")) tc->target = t->transform();
    }
    auto* host = engine::GameObject::Create("SceneModel");
    host->AddComponent<Interface>();
    host->AddComponent<GarbageCollector>();
}

} // namespace sarnevo
