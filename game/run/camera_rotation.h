// CameraRotation: the idle run's orbit camera. Holding the pointer for a moment and dragging
// swings it around its target within limits; released, it eases back to its resting place.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "game/instance_component.h"

namespace game {

class CameraRotation : public InstanceComponent<CameraRotation> {
public:
    static constexpr std::string_view kTypeName = "CameraRotation";
    static constexpr std::string_view kNoTargetWarning =
        "CameraOrbit script requires a target. Please assign a target in the Inspector.";
    static constexpr float kEaseRate = 2.0f;          // share of the way back per second
    static constexpr float kRestDistance = 0.01f;     // close enough to the resting position
    static constexpr float kRestAngleDegrees = 0.1f;  // close enough to the resting orientation

    engine::Ref<engine::GameObject> target;  // centre of the orbit, set by the scene builder
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 80.0f;
    float holdTimeThreshold = 0.5f;
    float minX = -30.0f;  // yaw limits, relative to the starting yaw
    float maxX = 30.0f;
    float minY = -30.0f;  // pitch limits, absolute
    float maxY = 30.0f;
    bool isTurnActive = true;                         // the garage switches orbiting off
    engine::Ref<engine::GameObject> firstcamera_pos;  // resting place, set by the scene builder

    // The lens shift, in half-heights of the view, that draws the camera's centre line in the
    // middle of the world band (between the top bar and the upgrade pages, open or collapsed):
    // the orbit camera frames the car and the road ahead there, for the picture and for taps.
    static float WorldBandLensShift(bool upgradePagesCollapsed);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void EaseToRest();

    float x = 0.0f;
    float y = 0.0f;
    float initialX = 0.0f;
    float holdTimer = 0.0f;
    bool isOrbiting = false;
    bool isTransitioning = false;
};

}  // namespace game
