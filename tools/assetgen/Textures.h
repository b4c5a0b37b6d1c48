// Textures and library materials that the head scene and the scene model load by path.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Writes them below assetRoot; written receives the resource paths.
bool WriteSceneResources(const std::string& assetRoot, const std::string& fontPath,
                         std::vector<std::string>& written, std::string& error);

} // namespace assetgen
