// Screen rays and the choice of the main camera.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {
namespace {

// Checks how a pixel becomes a ray in the world and which camera a scene treats as its main one.
// The ray cases call the free function with a pose, so they need no scene. The camera test changes
// tag, enabled and active states and asks again after each change, without running a frame.
TEST(ScreenRay, PixelsMapToViewDirections) {
    struct Case {
        const char* name;
        Quat rotation;
        Vec2 pixel;
        Vec3 direction;
    };
    // With a 90 degree view on a square screen, an edge pixel lies as far sideways as ahead, since
    // tan 45° = 1. The right edge gives (1, 0, 1), which has length √2 and so normalizes to (d, 0,
    // d).
    const float d = 1.0f / std::sqrt(2.0f);
    const Quat none(1, 0, 0, 0);
    // A quarter turn about y carries forward, +z, to +x.
    const Quat yaw90 = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    const Case cases[] = {
        {"centre looks forward", none, {500, 500}, {0, 0, 1}},
        {"right edge", none, {1000, 500}, {d, 0, d}},
        {"top edge is up", none, {500, 0}, {0, d, d}},
        {"turned camera", yaw90, {500, 500}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Ray ray = ScreenPointToRay(ViewPose{{1, 2, 3}, c.rotation}, 90.0f, 1000, 1000, c.pixel);
        EXPECT_EQ(ray.origin, Vec3(1, 2, 3)) << c.name;
        EXPECT_NEAR(ray.direction.x, c.direction.x, 1e-5f) << c.name;
        EXPECT_NEAR(ray.direction.y, c.direction.y, 1e-5f) << c.name;
        EXPECT_NEAR(ray.direction.z, c.direction.z, 1e-5f) << c.name;
    }
}

TEST(MainCamera, PrefersTheTaggedEnabledCamera) {
    Scene scene;
    GameObject& first = scene.CreateGameObject("first");
    Camera& firstCamera = first.AddComponent<Camera>();
    GameObject& tagged = scene.CreateGameObject("tagged");
    tagged.SetTag(Camera::kMainCameraTag);
    Camera& taggedCamera = tagged.AddComponent<Camera>();
    scene.BeginPlay();
    EXPECT_EQ(Camera::main(scene), &taggedCamera);
    // Without the tagged camera the choice falls back to an enabled one without the tag. When that
    // one's object is inactive as well, the result is null, so callers must be ready for it.
    taggedCamera.SetEnabled(false);
    EXPECT_EQ(Camera::main(scene), &firstCamera);
    first.SetActive(false);
    EXPECT_EQ(Camera::main(scene), nullptr);
}

}  // namespace
}  // namespace engine
