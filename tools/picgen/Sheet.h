// Contact sheets for looking at the pictures: 6 x 4 small copies per sheet, each with its image key
// written below it.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace picgen {

using Labelled = std::pair<std::string, std::shared_ptr<engine::Texture2D>>;

// Writes <dir>/<stem>-01.png, -02.png, ...; false with a reason when the font or a file fails.
bool WriteSheets(const std::vector<Labelled>& pictures, const std::string& dir, const std::string& stem,
                 const std::string& fontFile, std::string* error);

} // namespace picgen
