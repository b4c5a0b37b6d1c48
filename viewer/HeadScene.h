// What the head scene carries besides its delivered objects: the touch camera on "MainCamera", orbiting
// "CameraTarget", and the scene model with the collector of objects marked for deletion. The app's
// scene list, tests and benchmarks all build the scene this way.
#pragma once

#include <string_view>

namespace sarnevo {

class Interface;

// Starts reading the head scene's file (a resource path) on a worker, with the library and control
// pictures its screens load when they start: the first switch to 3D then only makes the objects.
// False where there are no threads or no such file.
bool ReadHeadSceneAhead(std::string_view resourcePath);

// Adds the components to the active (just loaded) head scene; returns its scene model. The app's
// screens on it come from app/Screens.h.
Interface* AddHeadSceneComponents();

} // namespace sarnevo
