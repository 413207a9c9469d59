// Tests of the falling pull: 30 units/s² downward on every physics step, gravity off, mass ignored.
#include "game/run/random_fizik.h"

#include <gtest/gtest.h>

#include "engine/rigidbody.h"
#include "engine/scene.h"

namespace game {
namespace {

struct FallCase {
    float mass;
    bool gravityBefore;
};

TEST(RandomFizik, FallsAtThirtyUnitsPerSecondSquaredWhateverTheMass) {
    for (const FallCase& c : {FallCase{1.0f, true}, FallCase{10.0f, false}, FallCase{0.2f, true}}) {
        engine::Scene scene;
        auto& object = scene.CreateGameObject("Pickup");
        object.transform().SetPosition({0.0f, 100.0f, 0.0f});
        auto& body = object.AddComponent<engine::Rigidbody>();
        body.mass = c.mass;
        body.useGravity = c.gravityBefore;
        object.AddComponent<RandomFizik>();
        scene.BeginPlay();
        scene.Frame(0.0f);  // starts the component before any physics step
        EXPECT_FALSE(body.useGravity);

        constexpr int kSteps = 50;  // one second
        for (int i = 0; i < kSteps; ++i) scene.Frame(engine::Time::kFixedDeltaTime);
        const float t = kSteps * engine::Time::kFixedDeltaTime;
        EXPECT_NEAR(body.velocity.y, -RandomFizik::kFallAcceleration * t, 1e-3f) << "mass " << c.mass;
        EXPECT_FLOAT_EQ(body.velocity.x, 0.0f);
        // Semi-implicit steps: the fall is the sum of the step velocities.
        const float fallen = RandomFizik::kFallAcceleration * engine::Time::kFixedDeltaTime *
                             engine::Time::kFixedDeltaTime * kSteps * (kSteps + 1) / 2.0f;
        EXPECT_NEAR(object.transform().position().y, 100.0f - fallen, 1e-2f) << "mass " << c.mass;
    }
}

TEST(RandomFizik, WithoutABodyDoesNothing) {
    engine::Scene scene;
    auto& object = scene.CreateGameObject("Pickup");
    object.AddComponent<RandomFizik>();
    scene.BeginPlay();
    for (int i = 0; i < 10; ++i) scene.Frame(0.02f);
    EXPECT_EQ(object.transform().position(), engine::Vec3{0.0f});
}

}  // namespace
}  // namespace game
