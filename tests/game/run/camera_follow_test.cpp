// Tests of the chase camera: it settles at its starting offset from the car, looking at it, and
// moves on physics steps only, so the frame rate does not change its path.
#include "game/run/camera_follow.h"

#include <gtest/gtest.h>

#include "engine/rigidbody.h"
#include "engine/scene.h"

namespace game {
namespace {

using engine::Vec3;

const Vec3 kCarStart{0.0f, 0.0f, 0.0f};
const Vec3 kCameraStart{0.0f, 3.0f, -6.0f};

struct ChaseScene {
    ChaseScene() {
        car = &scene.CreateGameObject("Car");
        car->transform().SetPosition(kCarStart);
        camera = &scene.CreateGameObject("Camera");
        camera->transform().SetPosition(kCameraStart);
        camera->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // looking away to the side
        follow = &camera->AddComponent<CameraFollow>();
        follow->carTransform = engine::Ref<engine::GameObject>(car);
        scene.BeginPlay();
        scene.Frame(0.0f);
    }
    void Run(float seconds, float frame) {
        for (int i = static_cast<int>(seconds / frame + 0.5f); i > 0; --i) scene.Frame(frame);
    }

    engine::Scene scene;
    engine::GameObject* car = nullptr;
    engine::GameObject* camera = nullptr;
    CameraFollow* follow = nullptr;
};

TEST(CameraFollow, SettlesAtTheStartingOffsetLookingAtTheCar) {
    ChaseScene s;
    const Vec3 moved{4.0f, 0.0f, 20.0f};
    s.car->transform().SetPosition(moved);
    s.Run(1.0f, 0.02f);
    const Vec3 halfway = s.camera->transform().position();
    EXPECT_GT(glm::length(halfway - kCameraStart), 1.0f);  // on its way
    s.Run(6.0f, 0.02f);
    const Vec3 settled = s.camera->transform().position();
    EXPECT_LT(glm::length(settled - (moved + kCameraStart - kCarStart)), 1e-3f);
    const Vec3 toCar = glm::normalize(moved - settled);
    EXPECT_NEAR(glm::dot(s.camera->transform().forward(), toCar), 1.0f, 1e-4f);
    // Upright: no roll against world up.
    EXPECT_NEAR(glm::dot(s.camera->transform().right(), Vec3{0.0f, 1.0f, 0.0f}), 0.0f, 1e-4f);
}

TEST(CameraFollow, TrailsADrivingCarTheSameAtAnyFrameRate) {
    ChaseScene slow, fast;
    for (ChaseScene* s : {&slow, &fast})
        s->car->AddComponent<engine::Rigidbody>().velocity = {0.0f, 0.0f, 5.0f};
    slow.Run(2.0f, 0.1f);
    fast.Run(2.0f, 0.02f);
    const Vec3 a = slow.camera->transform().position();
    const Vec3 b = fast.camera->transform().position();
    EXPECT_LT(glm::length(a - b), 1e-3f);
    EXPECT_LT(a.z, slow.car->transform().position().z + kCameraStart.z);  // lagging behind, not ahead
    EXPECT_GT(a.z, kCameraStart.z + 1.0f);
}

}  // namespace
}  // namespace game
