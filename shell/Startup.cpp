/*
 * Leads from one scene to the next, each component loading its successor through SceneManager.
 * DownloadObb does so from its first GUI pass; LevelLoader starts a routine that waits while OnGUI
 * keeps drawing the busy picture, and loads the head scene afterwards.
 */
#include "shell/Startup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"

namespace sarnevo {

void DownloadObb::OnGUI() {
    if (loading_) return;
    // Set before the load is requested and never cleared, so further GUI passes of this object
    // cannot request it again.
    loading_ = true;
    if (auto* cam = GetComponent<engine::Camera>()) cam->backgroundColor = Global::bgColorGallery;
    Global::InitScreenSize();
    GUISizer::BeginGUI();
    engine::SceneManager::LoadScene(Global::LvlGallery);
    GUISizer::EndGUI();
}

void LevelLoader::ApplyLandscapeRule() {
    switch (engine::Screen::deviceOrientation()) {
    case engine::DeviceOrientation::LandscapeLeft:
        engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
        break;
    case engine::DeviceOrientation::LandscapeRight:
        engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
        break;
    default:
        break;
    }
}

void LevelLoader::Start() {
    ApplyLandscapeRule();
    StartRoutine(LoadHead());
}

engine::Routine LevelLoader::LoadHead() {
    co_await engine::WaitSeconds{0.5f};
    engine::SceneManager::LoadScene(Global::LvlHead);
}

void LevelLoader::Update() {
    // Repeated each frame, so that turning the device from one landscape side to the other is
    // followed during the wait.
    ApplyLandscapeRule();
}

void LevelLoader::OnGUI() {
    if (!busyScreen) return;
    // Fitted, not stretched: the mark stays round on any screen; the camera's grey shows around it.
    engine::GUI::SetNextControlName("loading");
    engine::GUI::DrawTexture(engine::Rect(0, 0, static_cast<float>(engine::Screen::width()),
                                          static_cast<float>(engine::Screen::height())),
                             busyScreen, engine::ScaleMode::ScaleToFit);
}

} // namespace sarnevo
