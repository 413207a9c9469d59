// Cost of one physics step alone: a crowd of solid capsules on kinematic bodies (zombies) and a
// few hundred sphere triggers on free bodies (bullets) among them, laid out as on the idle run's
// road. The bullets hold still, so every step sees the same layout.
//
// Argument: capsules. The scene is never framed, so only Physics::Step is measured.
#include <benchmark/benchmark.h>

#include "engine/collider.h"
#include "engine/physics.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"

namespace {

constexpr int kColumns = 100;
constexpr float kSpacing = 3.0f;
constexpr int kBullets = 300;

void BM_PhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Scene scene;
    engine::GameObject& zombie = scene.CreateTemplate("Zombie");
    zombie.AddComponent<engine::CapsuleCollider>();
    zombie.AddComponent<engine::Rigidbody>().isKinematic = true;
    engine::GameObject& bullet = scene.CreateTemplate("Bullet");
    auto& shot = bullet.AddComponent<engine::SphereCollider>();
    shot.isTrigger = true;
    shot.radius = 0.2f;
    bullet.AddComponent<engine::Rigidbody>();
    scene.BeginPlay();
    const engine::Quat identity{1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        scene.Instantiate(
            zombie,
            {static_cast<float>(i % kColumns) * kSpacing, 0.0f, static_cast<float>(i / kColumns) * kSpacing},
            identity);
    const float length = static_cast<float>(count / kColumns + 1) * kSpacing;
    for (int i = 0; i < kBullets; ++i)
        scene.Instantiate(bullet,
                          {static_cast<float>(i % kColumns) * kSpacing + 1.0f, 1.0f,
                           length * static_cast<float>(i) / kBullets},
                          identity);
    engine::Physics& physics = scene.physics();
    physics.Step(scene, engine::Time::kFixedDeltaTime);
    for (auto _ : state) physics.Step(scene, engine::Time::kFixedDeltaTime);
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Arg(12000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
