#include "engine/core/Math.h"

#include <cstdio>

namespace engine {

Color32 Color32::From(const Color& c) {
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

float Mathf::Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // fmod of a value just below a multiple of 360 can round to 360 itself.
    if (r >= 360.0f) r -= 360.0f;
    return r == 0.0f ? 0.0f : r; // no -0 in read-backs and dumps
}

float Mathf::DeltaAngle(float a, float b) {
    float d = Repeat360(b - a);
    return d > 180.0f ? d - 360.0f : d;
}

Quaternion Euler::ToQuaternion(Vector3 deg) {
    const Quaternion qx = glm::angleAxis(deg.x * Mathf::Deg2Rad, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(deg.y * Mathf::Deg2Rad, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(deg.z * Mathf::Deg2Rad, Vector3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vector3 Euler::FromQuaternion(const Quaternion& qIn) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    auto R = [&](int row, int col) { return m[col][row]; };
    const float s = std::clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(s), y, z;
    if (std::fabs(s) < 0.9999995f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Looking straight up or down: Y and Z turn about the same axis, put it all into Y.
        z = 0;
        y = std::atan2(-R(2, 0), R(0, 0));
    }
    auto norm = [](float rad) {
        float d = Mathf::Repeat360(rad * Mathf::Rad2Deg);
        // Read-back noise such as 359.99997 for a zero angle is reported as 0.
        if (360.0f - d < 1e-4f) d = 0;
        return d;
    };
    return {norm(x), norm(y), norm(z)};
}

std::string ToString(Vector3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return buf;
}

} // namespace engine
