// Pixels read back from a frame: RGBA8, bottom row first, so that At(x, y) uses screen coordinates
// (origin bottom left) like touches do.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // Clamped to the edges; transparent black for an empty image.
    Color32 At(int x, int y) const;
    // Writes a PNG (top row first, as image files are), whole or not at all. False with *error
    // ("cannot write <path>: <cause>") when the file cannot be written.
    bool SavePNG(const std::string& path, std::string* error = nullptr) const;
};

} // namespace engine
