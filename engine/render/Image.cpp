/*
 * Looks up single pixels of a picture and saves it through WritePNG, both only when the vector
 * holds at least width * height pixels.
 */
#include "engine/render/Image.h"

#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace engine {

Color32 Image::At(int x, int y) const {
    // Must precede the clamps: std::clamp is undefined when width - 1 falls below 0.
    if (empty() || pixels.size() < static_cast<size_t>(width) * height) return {0, 0, 0, 0};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<size_t>(y) * width + x];
}

bool Image::SavePNG(const std::string& path, std::string* error) const {
    if (empty() || pixels.size() < static_cast<size_t>(width) * height) {
        if (error) *error = "cannot write " + path + ": nothing to write (no picture)";
        return false;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    // Flips the rows: at height 3, row 0 of pixels becomes row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[static_cast<size_t>(height - 1 - y) * width * 4],
                    &pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
    return WritePNG(path, width, height, rows.data(), error);
}

} // namespace engine
