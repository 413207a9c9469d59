// math: Euler angle conversions (z, then x, then y; degrees) and the rotation that looks along a
// direction.
#include "engine/math.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

Quat QuatFromEuler(Vec3 eulerDegrees) {
    const Vec3 r = glm::radians(eulerDegrees);
    const Quat qx = glm::angleAxis(r.x, Vec3{1.0f, 0.0f, 0.0f});
    const Quat qy = glm::angleAxis(r.y, Vec3{0.0f, 1.0f, 0.0f});
    const Quat qz = glm::angleAxis(r.z, Vec3{0.0f, 0.0f, 1.0f});
    return qy * qx * qz;
}

Quat LookRotationFromAxes(Vec3 direction, Vec3 up) {
    const Vec3 f = glm::normalize(direction);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0.0f, 0.0f, 1.0f}, f);  // looking along up
    r = glm::normalize(r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
}

Quat LookRotation(Vec3 direction, Vec3 up) {
    return up == Vec3{0.0f, 1.0f, 0.0f} ? LookRotation(direction) : LookRotationFromAxes(direction, up);
}

Vec3 EulerFromQuat(Quat q) {
    // Rotation matrix R = Ry * Rx * Rz; R[2][1] (row 1, column 2 in glm's column-major) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: put the whole turn into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float radians) {
        float d = glm::degrees(radians);
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return Vec3{wrap(x), wrap(y), wrap(z)};
}

}  // namespace engine
