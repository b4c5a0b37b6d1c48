/*
 * Supplies the glTF preloader with its file list and, once the head scene is loaded, finds the
 * camera objects by name, adds the components and points camera and model at each other.
 */
#include "viewer/HeadScene.h"

#include "engine/assets/GltfLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "scene/Interface.h"
#include "shell/GarbageCollector.h"
#include "viewer/DentureControl.h"
#include "viewer/TouchCameraController.h"

namespace sarnevo {

bool ReadHeadSceneAhead(std::string_view resourcePath) {
    std::vector<std::string> also = Interface::SetUpResources();
    for (std::string& icon : DentureControl::IconPaths())
        also.push_back(std::move(icon));
    return engine::PreloadGltf(resourcePath, std::move(also));
}

Interface* AddHeadSceneComponents() {
    TouchCameraController* tc = nullptr;
    // Without a "MainCamera" tc stays null: the scene model is still made and returned, but with a
    // null tcCameraController and no link to a camera. A missing "CameraTarget" only leaves the
    // target unset here.
    if (auto* cam = engine::GameObject::Find("MainCamera")) {
        tc = cam->AddComponent<TouchCameraController>();
        if (auto* t = engine::GameObject::Find("CameraTarget")) tc->target = t->transform();
    }
    auto* host = engine::GameObject::Create("SceneModel");
    auto* iface = host->AddComponent<Interface>();
    host->AddComponent<GarbageCollector>();
    // The scene model and the camera know each other from here, before either wakes: neither searches
    // the scene for the other.
    iface->tcCameraController = tc;
    if (tc) {
        iface->camera = tc->Link();
        tc->myInterface = iface;
    }
    return iface;
}

} // namespace sarnevo
