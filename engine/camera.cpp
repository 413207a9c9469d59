// camera: main-camera lookup, screen rays and the matrices the renderer draws with.
#include "engine/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {

// Turns a screen pixel into a world ray and builds the matrices for drawing, both from the same
// pose, vertical field of view and lens shift. The free function does the ray arithmetic; the
// member hands it the transform's pose and the scene's screen size. Ray and projection must stay
// exact opposites, or taps would miss what is drawn under them.
Ray ScreenPointToRay(const ViewPose& pose, float fieldOfViewDegrees, float screenWidth, float screenHeight,
                     Vec2 pixel, float lensShiftY) {
    // A zero or negative size becomes 1, so the divisions below stay finite.
    float width = screenWidth > 0.0f ? screenWidth : 1.0f;
    float height = screenHeight > 0.0f ? screenHeight : 1.0f;
    float tanHalf = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    float ndcX = 2.0f * pixel.x / width - 1.0f;
    float ndcY = 1.0f - 2.0f * pixel.y / height - lensShiftY;  // pixels grow downwards, the view's y upwards
    // On a 200 by 100 screen with a 90 degree view and no shift, pixel (200, 50) gives ndc (1, 0)
    // and local (2, 0, 1).
    Vec3 local{ndcX * tanHalf * (width / height), ndcY * tanHalf, 1.0f};
    return Ray{pose.position, glm::normalize(pose.rotation * local)};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    const Transform& t = transform();
    Ray ray = engine::ScreenPointToRay(ViewPose{t.position(), t.rotation()}, fieldOfView,
                                       static_cast<float>(scene().screenWidth()),
                                       static_cast<float>(scene().screenHeight()), pixel, lensShiftY);
    return ray;
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The pose takes camera space to the world; the view needs the way back. The object's scale is
    // left out.
    return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    projection[2][1] = lensShiftY;  // clip w is the view depth: adds the shift to every point's height
    return projection;
}

Camera* Camera::main(Scene& scene) {
    for (GameObject* object : scene.FindGameObjectsWithTag(kMainCameraTag))
        if (Camera* camera = object->GetComponent<Camera>();
            camera != nullptr && camera->isActiveAndEnabled())
            return camera;
    Camera* any = scene.FindObjectOfType<Camera>();
    return any != nullptr && any->isActiveAndEnabled() ? any : nullptr;
}

}  // namespace engine
