// CameraRotation: see the header.
#include "game/run/camera_rotation.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/scene/screen_bands.h"

namespace game {

// ---- lifecycle

float CameraRotation::WorldBandLensShift(bool upgradePagesCollapsed) {
    namespace bands = screen_bands;
    const float bottom =
        upgradePagesCollapsed ? bands::kWorldBandBottomCollapsed : bands::kWorldBandBottomOpen;
    const float centre = (bands::kWorldBandTop + bottom) * 0.5f;
    // Maps the band's centre to a range where the top row gives 1, the middle 0 and the bottom row
    // -1. For example, with a height of 1000 and a band from 100 to 700, the centre is 400 and the
    // shift is 1 - 0.8 = 0.2, a little above the middle.
    return 1.0f - 2.0f * centre / bands::kReferenceHeight;  // screen rows grow down, the view's y up
}

void CameraRotation::Start() {
    // Done ahead of the target test, so the picture is framed for the open pages even when there
    // is nothing to orbit.
    if (auto* camera = gameObject().GetComponent<engine::Camera>())
        camera->lensShiftY = WorldBandLensShift(false);
    isTransitioning = false;
    isOrbiting = false;
    isTurnActive = true;
    engine::GameObject* centre = target.Get();
    if (centre == nullptr) {
        engine::Log::Warning(kNoTargetWarning);
        return;
    }
    const engine::Vec3 angles = transform().eulerAngles();
    // The names cross over: x holds the yaw, a turn about the y axis, and y holds the pitch. Both
    // are read before LookAt turns the camera, so the yaw limits are centred on the angle set in
    // the scene.
    x = angles.y;
    y = angles.x;
    initialX = angles.y;
    transform().LookAt(centre->transform().position());
}

// ---- per frame

void CameraRotation::Update() {
    if (scene().input().GetMouseButton(0)) {
        holdTimer += scene().time().deltaTime();
        if (holdTimer >= holdTimeThreshold) {
            isOrbiting = true;
            isTransitioning = false;
            return;
        }
        // During the first part of a press, a camera already easing back carries on, and one at
        // rest stays still.
        if (!isTransitioning) return;
    } else {
        holdTimer = 0.0f;
        isOrbiting = false;
        // Set on every frame without the button, so the camera also keeps up with a resting place
        // that moves.
        isTransitioning = true;
    }
    if (isTurnActive) EaseToRest();
}

void CameraRotation::EaseToRest() {
    engine::GameObject* rest = firstcamera_pos.Get();
    if (rest == nullptr) return;
    // The share is taken from what remains, so the motion slows towards the end: a 0.02 second
    // frame covers 4% of the gap. The clamp stops a frame longer than half a second from
    // overshooting.
    const float share = glm::clamp(kEaseRate * scene().time().deltaTime(), 0.0f, 1.0f);
    engine::Transform& self = transform();
    const engine::Vec3 restPosition = rest->transform().position();
    const engine::Quat restRotation = rest->transform().rotation();
    const engine::Vec3 current = self.position();
    self.SetPosition(current + (restPosition - current) * share);
    self.SetRotation(glm::slerp(self.rotation(), restRotation, share));

    // A quaternion and its negative are the same rotation, hence the absolute value; the clamp
    // keeps rounding from pushing acos outside its domain.
    const float cosHalf = glm::clamp(std::abs(glm::dot(self.rotation(), restRotation)), 0.0f, 1.0f);
    const float angleDegrees = glm::degrees(2.0f * std::acos(cosHalf));
    if (glm::length(restPosition - self.position()) < kRestDistance && angleDegrees < kRestAngleDegrees)
        isTransitioning = false;
}

void CameraRotation::LateUpdate() {
    engine::GameObject* centre = target.Get();
    // Update decides isOrbiting; this step only acts on it, so easing and orbiting do not both
    // move the camera.
    if (centre == nullptr || !isOrbiting || !isTurnActive) return;
    const engine::Input& input = scene().input();
    const float dt = scene().time().deltaTime();
    // With a starting yaw of 10 and the default limits, the yaw stays between -20 and 40.
    x = glm::clamp(x + input.GetAxis("Mouse X") * xSpeed * dt, initialX + minX, initialX + maxX);
    // Subtracted, so a positive mouse movement lowers the pitch angle.
    y = glm::clamp(y - input.GetAxis("Mouse Y") * ySpeed * dt, minY, maxY);
    const engine::Quat orientation = engine::QuatFromEuler({y, x, 0.0f});
    transform().SetRotation(orientation);
    // The offset is turned by the same orientation as the camera, which keeps the centre straight
    // ahead at the set distance. With no yaw or pitch, the camera sits at the centre's z minus
    // distance.
    transform().SetPosition(centre->transform().position() +
                            orientation * engine::Vec3{0.0f, 0.0f, -distance});
}

}  // namespace game
