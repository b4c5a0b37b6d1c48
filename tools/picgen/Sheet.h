// Contact sheets for looking at the pictures: one sheet per gallery, each picture with its image key
// and title written above it.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace picgen {

using Labelled = std::pair<std::string, std::shared_ptr<engine::Texture2D>>;

// Writes one sheet to file, headed by heading, cols pictures to a row; false with a reason when the
// font or the file fails.
bool WriteSheet(const std::vector<Labelled>& pictures, const std::string& heading, const std::string& file,
                const std::string& fontFile, std::string* error, int cols = 3);

} // namespace picgen
