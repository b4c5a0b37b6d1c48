// A full-screen image drawn over the 3D view while enabled (the busy indicator).
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>

namespace engine {

class OverlayImage final : public Component {
public:
    std::shared_ptr<Texture2D> texture;
    Color color = Color::white();
    // Keep the image's aspect and centre it (true) or stretch it over the whole screen (false).
    bool keepAspect = true;
    // The area it covers, in pixels from the screen's centre (x, y of its lower left corner, width,
    // height); none: the whole screen.
    std::optional<Rect> pixelInset;
};

} // namespace engine
