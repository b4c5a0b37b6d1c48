// The app's icons and logos by resource path ("Controls/ic_home"), loaded once and kept for the run.
// A missing one gives no image and one log line, however often it is asked for.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string_view>

namespace sarnevo {

const std::shared_ptr<engine::Texture2D>& Icon(std::string_view path);
// The product banner, its tagline in the current language.
const std::shared_ptr<engine::Texture2D>& BannerIcon();
// Forgets what was loaded (tests that change the asset root).
void ForgetIcons();

} // namespace sarnevo
