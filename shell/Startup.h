// The small scenes of start-up: the asset scene passes straight on to the gallery scene; the loading
// scene shows a busy picture and then loads the 3D head scene.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <memory>

namespace sarnevo {

// The asset scene's camera component: in its first GUI pass it loads the gallery scene. Everything
// the app needs is installed with it, so nothing is looked for or downloaded here.
class DownloadObb : public engine::Component {
public:
    void OnGUI() override;

private:
    bool loading_ = false;
};

// The loading scene: keeps landscape, waits half a second, then loads the head scene.
class LevelLoader : public engine::Component {
public:
    std::shared_ptr<engine::Texture2D> busyScreen; // may be absent

    void Start() override;
    void Update() override;
    void OnGUI() override;
    // A device held sideways turns the screen with it; any other way of holding it changes nothing.
    static void ApplyLandscapeRule();

private:
    engine::Routine LoadHead();
};

} // namespace sarnevo
