// camera: the view into the scene, and the screen-to-world ray used for taps.
//
// The main camera is the enabled Camera on an active object tagged "MainCamera", else the
// first camera the scene finds. Screen pixels have their origin at the top left, y down.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics_shapes.h"

namespace engine {

class Scene;

struct ViewPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its +z, up along its +y
};

class Camera : public ComponentOf<Camera> {
public:
    static constexpr std::string_view kTypeName = "Camera";
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // Moves the image up by this much of the half-height (a lens shift): the view's centre
    // line then lands at that height of the screen instead of its middle, for the renderer's
    // matrix and for screen rays alike.
    float lensShiftY = 0.0f;

    // Ray from the camera through the pixel, for the scene's screen size.
    Ray ScreenPointToRay(Vec2 pixel) const;

    // Matrices for the renderer, in the engine's axes (+x right, +y up, looking along +z,
    // left-handed); the projection maps depth to -1..1 as OpenGL expects.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;

    static Camera* main(Scene& scene);
};

// The same ray as a plain function of the pose and the screen.
Ray ScreenPointToRay(const ViewPose& pose, float fieldOfViewDegrees, float screenWidth, float screenHeight,
                     Vec2 pixel, float lensShiftY = 0.0f);

}  // namespace engine
