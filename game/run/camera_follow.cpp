// CameraFollow: see the header.
#include "game/run/camera_follow.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene.h"
#include "engine/transform.h"

namespace game {
namespace {

constexpr engine::Vec3 kWorldUp{0.0f, 1.0f, 0.0f};

// Normalised linear interpolation along the shorter way round.
engine::Quat Nlerp(engine::Quat from, engine::Quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void CameraFollow::Start() {
    initialCameraPosition = transform().position();
    if (engine::GameObject* car = carTransform.Get()) initialCarPosition = car->transform().position();
    absoluteInitCameraPosition = initialCameraPosition - initialCarPosition;
}

void CameraFollow::FixedUpdate() {
    engine::GameObject* car = carTransform.Get();
    if (car == nullptr) return;
    const float step = scene().time().deltaTime();
    engine::Transform& self = transform();
    const engine::Vec3 carPosition = car->transform().position();

    const engine::Vec3 toCar = carPosition - self.position();
    // No look direction when the car is at the camera or straight above or below it.
    if (glm::length(glm::cross(kWorldUp, toCar)) > 1e-6f) {
        const engine::Quat look = glm::quatLookAtLH(glm::normalize(toCar), kWorldUp);
        self.SetRotation(Nlerp(self.rotation(), look, glm::clamp(lookSpeed * step, 0.0f, 1.0f)));
    }
    const engine::Vec3 current = self.position();
    const engine::Vec3 wanted = carPosition + absoluteInitCameraPosition;
    self.SetPosition(current + (wanted - current) * glm::clamp(followSpeed * step, 0.0f, 1.0f));
}

}  // namespace game
