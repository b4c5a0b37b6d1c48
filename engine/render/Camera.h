// A camera looks along its +Z axis. Cameras render in ascending depth; each draws the layers of its
// culling mask after clearing as its clear flags say.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>
#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1}; // normalised
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera final : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = ~0; // bit per layer
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.18f, 0.18f, 0.18f, 1};
    float depth = 0;
    Rect rect{0, 0, 1, 1}; // viewport, normalised

    // The enabled camera tagged "MainCamera", if any.
    static Camera* main();
    // Enabled cameras of the active scene in ascending depth.
    static std::vector<Camera*> allCameras();

    float aspect() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    // Screen pixels (origin bottom left) to a world ray, and back.
    Ray ScreenPointToRay(Vector2 screenPixel) const;
    Vector3 WorldToScreenPoint(Vector3 world) const; // z: distance in front of the camera
};

} // namespace engine
