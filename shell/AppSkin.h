// The skin of the app's 2D pages and 3D controls.
#pragma once

#include "engine/gui/GUISkin.h"

#include <memory>

namespace sarnevo {

// The default skin with the app's own styles ("toolbar": icon above the label).
std::shared_ptr<engine::GUISkin> CreateAppSkin();
// The skin whose button style marks the option that is in effect (the 3D screen's current choices).
std::shared_ptr<engine::GUISkin> CreateSelectedSkin();

} // namespace sarnevo
