// math: the vector, quaternion and color types the engine and the game share.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;  // constructed as Quat{w, x, y, z}

// A linear color with alpha, each channel 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

// Builds a color from 8-bit channels (0..255).
constexpr Color ColorFromBytes(int r, int g, int b, int a = 255) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Rotation from Euler angles in degrees, applied z first, then x, then y (the usual game-engine order).
Quat QuatFromEuler(Vec3 eulerDegrees);
// The Euler angles in degrees (each 0..360) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(Quat rotation);

// The rotation that turns forward (+z) along `direction` (any length above 0) with `up` as up,
// from the rotation matrix of the three axes. When `direction` is within 1e-6 (as a sine) of
// `up`, the up is taken from +z instead.
Quat LookRotationFromAxes(Vec3 direction, Vec3 up);

// The same turn: with the world's up, from half angles (below), any other up from the axes.
Quat LookRotation(Vec3 direction, Vec3 up);

// The same with the world's up (+y) as up: a turn about y, then a tilt about x, no roll. The
// turn and the tilt are each halved from a vector along the half angle: (h + z, x) for the turn,
// h being the length across the ground, or (x, h - z) when facing backwards, where the first
// would lose its precision; (length + h, -y) for the tilt, whose cosine is never negative.
// Their product, scaled once by both vectors' lengths, is the rotation. That is two short chains
// of square roots and one division, where the matrix takes four of each after one another: the
// frame turns every zombie with it. Near straight up or down it takes the matrix.
inline Quat LookRotation(Vec3 direction) {
    const float x = direction.x, y = direction.y, z = direction.z;
    const float across = x * x + z * z;
    const float lengthSquared = across + y * y;
    if (!(across >= 1e-12f * lengthSquared) || !(lengthSquared > 0.0f)) [[unlikely]]
        return LookRotationFromAxes(direction, Vec3{0.0f, 1.0f, 0.0f});
    const float h = std::sqrt(across);
    const float length = std::sqrt(lengthSquared);
    const float turnCos = z >= 0.0f ? h + z : x;
    const float turnSin = z >= 0.0f ? x : h - z;
    const float tiltCos = length + h;
    const float tiltSin = -y;
    const float scale = 1.0f / (std::sqrt(turnCos * turnCos + turnSin * turnSin) *
                                std::sqrt(tiltCos * tiltCos + tiltSin * tiltSin));
    return Quat{turnCos * tiltCos * scale, turnCos * tiltSin * scale, turnSin * tiltCos * scale,
                -turnSin * tiltSin * scale};
}

}  // namespace engine
