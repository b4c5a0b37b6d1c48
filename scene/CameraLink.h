// What the scene model asks of the touch camera. The camera belongs to the 3D viewer, which builds on
// the scene model, so the code that assembles the head scene hands the model these operations of its
// camera; in a scene without the touch camera they stay empty and the model leaves the view alone.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Transform;
}

namespace sarnevo {

struct CameraLink {
    std::function<void(float min, float max, float orbitDist)> SetZoom;
    std::function<void()> SetDefaultZoom;
    std::function<void()> RestoreView;
    std::function<void(float)> SetRotation, SetPitch, SetScale;
    std::function<void(engine::Transform*)> SetTarget;
    // The lower jaw's angle that the camera's mouth gesture starts from.
    std::function<void(float)> RememberJawRotation;
    // For the scene dump: the orbit's yaw and pitch, and the name of the last focus target.
    std::function<float()> Yaw, Pitch;
    std::function<std::string()> LastTargetName;

    bool linked() const { return static_cast<bool>(SetZoom); }
};

} // namespace sarnevo
