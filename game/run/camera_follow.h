// CameraFollow: a chase camera that trails the car at the offset it had when the scene started,
// turning to look at the car, on every physics step.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace game {

class CameraFollow : public engine::ComponentOf<CameraFollow> {
public:
    static constexpr std::string_view kTypeName = "CameraFollow";

    engine::Ref<engine::GameObject> carTransform;  // the car, set by the scene builder
    float followSpeed = 2.0f;
    float lookSpeed = 5.0f;

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Vec3 initialCameraPosition{0.0f};
    engine::Vec3 initialCarPosition{0.0f};
    engine::Vec3 absoluteInitCameraPosition{0.0f};  // camera minus car at start
};

}  // namespace game
