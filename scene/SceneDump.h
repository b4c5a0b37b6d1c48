// The denture's state as JSON: what integrators and our own checks read after a findings string.
#pragma once

#include "engine/assets/Texture2D.h"

#include <nlohmann/json.hpp>

namespace sarnevo {

class Interface;

// {"mode", "gender", "mouth", "camera": {"fov", "yaw", "pitch", "target"}, "teeth": [...],
//  "objects": [...], "gumWeights": {"11": 0…1, ...}, "stoppedAt"}; see the scene-dump command.
nlohmann::ordered_json DumpScene(const Interface& itf);

// "Textures/x" for a texture loaded from the resources, "generated:<w>x<h>:<hash>" for one made at
// run time, null for none.
nlohmann::ordered_json TextureRef(const engine::Texture2D* t);

} // namespace sarnevo
