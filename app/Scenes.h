// The app's scene list: which scenes exist and which one starts. Each scene registers its builder in
// RegisterScenes; until the content scenes exist, a small stand-in scene keeps the window and the
// render tools showing something.
#pragma once

#include <string>

namespace sarnevo::app {

// Registers every scene of the app with the engine's scene manager (once). withScreens: the head scene
// carries the app's screens (the app itself); tools get the bare scene model.
void RegisterScenes(bool withScreens = false);
// The scene the app starts with: "downloadAssets" if registered, else "gallery", else the head scene.
std::string FirstScene();
// The 3D head scene "brenvik" if registered, else the stand-in.
std::string HeadScene();

inline constexpr const char* kStandInScene = "preview";

// False, with the reason, when the head scene's file is not below the asset root (the assets were not
// built, or --assets points elsewhere): tools then stop instead of reporting an empty scene as done.
bool HeadSceneAvailable(std::string* why);

// Sets the asset root (given: --assets, which wins) and checks that it holds what the app cannot start
// without: the head scene and the gallery catalogue. False, with one message naming every folder
// looked in, when the assets are missing or half removed.
bool UseAppAssets(const std::string& given, std::string* why);

// Loads the head scene and runs its first frame (the tools' start). False, with why ("<file>: <reason>",
// one line), when the scene's file does not load: the tool then stops instead of reporting an empty
// scene. The log lines of a failed load are dropped (why says it all); after a good load they are
// written as usual.
bool LoadHeadSceneForTool(std::string* why);

} // namespace sarnevo::app
