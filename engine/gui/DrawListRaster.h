// A small CPU rasteriser of the GUI draw list: tests look at its pixels, and tools can write a
// picture of the GUI without a GPU. Textures are sampled bilinearly; quads blend over the image.
#pragma once

#include "engine/gui/DrawList.h"

#include <vector>

namespace engine {

// Pixels of a width x height image, top row first, after drawing the list over the background.
std::vector<Color32> RasterizeDrawList(const DrawList& list, int width, int height, Color background);

} // namespace engine
