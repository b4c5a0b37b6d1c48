// Directional lights and the ambient term. The first two enabled lights of the scene count; a scene
// without lights is lit by a head light that sits above and behind the camera, so that content is
// never black.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light final : public Component {
public:
    // Directional only: the light shines along the object's +Z axis.
    Color color = Color::white();
    float intensity = 1;
};

namespace RenderSettings {
Color ambientLight();
void SetAmbientLight(Color c);
} // namespace RenderSettings

} // namespace engine
