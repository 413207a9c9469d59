// math: the vector, quaternion and colour types the engine and the game share.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;  // constructed as Quat{w, x, y, z}

// A linear colour with alpha, each channel 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

// Builds a colour from 8-bit channels (0..255).
constexpr Color ColorFromBytes(int r, int g, int b, int a = 255) {
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Rotation from Euler angles in degrees, applied z first, then x, then y (the usual game-engine order).
Quat QuatFromEuler(Vec3 eulerDegrees);
// The Euler angles in degrees (each 0..360) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(Quat rotation);

}  // namespace engine
