// What the head scene carries besides its delivered objects: the touch camera on "MainCamera", orbiting
// "CameraTarget", and the scene model with the collector of objects marked for deletion. The app's
// scene list, tests and benchmarks all build the scene this way.
#pragma once

namespace sarnevo {

class Interface;

// Adds the components to the active (just loaded) head scene; returns its scene model.
Interface* AddHeadSceneComponents();
// The app's screens on the head scene's camera: the main screen and the 3D screen's controller.
void AddHeadSceneScreens(Interface* iface);

} // namespace sarnevo
