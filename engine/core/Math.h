// Vector, quaternion, colour and rectangle types of the engine, and the Euler-angle convention.
//
// Space is left-handed: +X right, +Y up, +Z forward. The rotation matrices are the usual ones, so a
// positive turn about +Y carries +Z towards +X. Euler angles are degrees, applied about Z, then X,
// then Y (q = qY * qX * qZ), and read back in 0..360.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// 8-bit RGBA pixel, the storage format of every texture.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
    static Color32 From(const Color& c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

namespace Mathf {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < 1e-5f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}
// Wraps an angle in degrees into 0..360.
float Repeat360(float degrees);
// Signed difference b - a of two angles in degrees, in -180..180.
float DeltaAngle(float a, float b);
} // namespace Mathf

namespace Euler {
// Quaternion from Euler angles in degrees (Z, then X, then Y).
Quaternion ToQuaternion(Vector3 degrees);
// Euler angles in degrees, each in 0..360, of a rotation.
Vector3 FromQuaternion(const Quaternion& q);
} // namespace Euler

std::string ToString(Vector3 v);

} // namespace engine
