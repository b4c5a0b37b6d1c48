// What the head scene carries besides its delivered objects: the touch camera on "MainCamera", orbiting
// "CameraTarget", and the scene model with the collector of objects marked for deletion. The app's
// scene list, tests and benchmarks all build the scene this way.
#pragma once

namespace sarnevo {

// Adds the components to the active (just loaded) head scene.
void AddHeadSceneComponents();

} // namespace sarnevo
