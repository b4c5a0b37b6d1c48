// One picture of the active scene in a framebuffer of its own, outside the frame loop: what the cameras
// and overlay images show, without the GUI. Handouts and print pictures are made this way while the
// window keeps its own framebuffer.
#pragma once

#include "engine/render/Image.h"

#include <string>

namespace engine::Offscreen {

// Renders at width x height pixels and reads the picture back (bottom row first). While it draws,
// Screen reports that size, so cameras keep their field of view and take the picture's aspect.
// An empty image, with a reason, when no renderer is ready or the GPU cannot hold that size.
Image Render(int width, int height, std::string* error = nullptr);

} // namespace engine::Offscreen
