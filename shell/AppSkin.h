// The skin of the app's 2D pages and 3D controls, and what the main screen needs from its scene.
#pragma once

#include "engine/gui/GUISkin.h"

#include <memory>

namespace engine {
class GameObject;
}

namespace sarnevo {

class Gui;
class Interface;

// The default skin with the app's own styles ("toolbar": icon above the label).
std::shared_ptr<engine::GUISkin> CreateAppSkin();
// The skin whose button style marks the option that is in effect (the 3D screen's current choices).
std::shared_ptr<engine::GUISkin> CreateSelectedSkin();
// Adds the main screen to a scene's camera object, with the app skin; iface is the scene's 3D model
// (none in the gallery scene).
Gui* AddMainScreen(engine::GameObject* camera, Interface* iface);

} // namespace sarnevo
