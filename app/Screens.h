// The app's screens as its scenes carry them: the main screen with every page, and on the head scene
// also the 3D screen's controller. The pages come from the folders above the shell, so the main
// screen is assembled here, where all of them are known. The scene list, tests and benchmarks use it.
#pragma once

namespace engine {
class GameObject;
}

namespace sarnevo {

class Gui;
class Interface;

// Adds the main screen with the app skin and its pages to a scene's camera object; iface is the
// scene's 3D model (none in the gallery scene).
Gui* AddMainScreen(engine::GameObject* camera, Interface* iface);
// The app's screens on the head scene's camera: the 3D screen's controller and the main screen.
void AddHeadSceneScreens(Interface* iface);

} // namespace sarnevo
