// Frame cost of the idle run's crowd: thousands of zombies chasing the car, a few hundred
// bullets flying through them, the car's chase point as a trigger, and zombies coming and going
// at the rate of the idle run (each one lives 20 s, so a steady crowd of N renews N/1200 a frame).
//
// Arguments: zombies, colliders (0: chase only; 1: capsule collider and kinematic body on each).
// The turnover (Instantiate and Destroy) is part of each measured frame, as in the game.
// Under callgrind (--collect-atstart=no) only the measured frames are counted: the last dump
// ("frames") holds the instructions of the final run's iterations.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <deque>
#include <vector>

#include "bench/callgrind_marks.h"
#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "game/run/zombie_follow.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerLifetime = 1200;  // 20 s at 60 frames per second
constexpr int kColumns = 100;
constexpr float kSpacing = 3.0f;
constexpr int kBullets = 300;
constexpr float kBulletSpeed = 40.0f;

struct Crowd {
    engine::Scene scene;
    engine::GameObject* zombieTemplate = nullptr;
    std::deque<engine::Ref<engine::GameObject>> zombies;  // oldest first
    std::vector<engine::Ref<engine::GameObject>> bullets;
    float fieldLength = 0.0f;
    int spawned = 0;

    Crowd(int count, bool colliders) {
        engine::GameObject& car = scene.CreateGameObject("Car");
        car.AddComponent<engine::Rigidbody>().isKinematic = true;
        engine::GameObject& target = scene.CreateGameObject("Target", &car);
        target.SetTag("zombitakip");
        auto& chase = target.AddComponent<engine::SphereCollider>();
        chase.isTrigger = true;
        chase.radius = 2.0f;

        zombieTemplate = &scene.CreateTemplate("Zombie");
        auto& follow = zombieTemplate->AddComponent<game::ZombieFollow>();
        follow.MoveSpeed = 0.001f;
        follow.Health = 100.0f;
        if (colliders) {
            zombieTemplate->AddComponent<engine::CapsuleCollider>();
            zombieTemplate->AddComponent<engine::Rigidbody>().isKinematic = true;
        }
        follow.Zombie_Mesh = &scene.CreateGameObject("Mesh", zombieTemplate);

        engine::GameObject& bulletTemplate = scene.CreateTemplate("Bullet");
        auto& shot = bulletTemplate.AddComponent<engine::SphereCollider>();
        shot.isTrigger = true;
        shot.radius = 0.2f;
        bulletTemplate.AddComponent<engine::Rigidbody>().velocity = {0.0f, 0.0f, kBulletSpeed};

        scene.BeginPlay();
        fieldLength = static_cast<float>(count / kColumns + 1) * kSpacing;
        for (int i = 0; i < count; ++i) Spawn();
        for (int i = 0; i < kBullets; ++i)
            bullets.emplace_back(&scene.Instantiate(bulletTemplate,
                                                    {static_cast<float>(i % kColumns) * kSpacing + 1.0f, 1.0f,
                                                     fieldLength * static_cast<float>(i) / kBullets},
                                                    engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}));
    }

    // Zombies take the places of the ones that left, so the field keeps its shape.
    void Spawn() {
        const int place = spawned++ % (static_cast<int>(fieldLength / kSpacing) * kColumns);
        zombies.emplace_back(&scene.Instantiate(*zombieTemplate,
                                                {static_cast<float>(place % kColumns) * kSpacing, 0.0f,
                                                 50.0f + static_cast<float>(place / kColumns) * kSpacing},
                                                engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}));
    }

    // One idle-run frame's turnover, then bullets past the field start over at its front.
    void Renew(int perFrame) {
        for (int i = 0; i < perFrame && !zombies.empty(); ++i) {
            if (engine::GameObject* oldest = zombies.front().Get()) scene.Destroy(*oldest);
            zombies.pop_front();
            Spawn();
        }
        for (const auto& ref : bullets)
            if (engine::GameObject* bullet = ref.Get()) {
                engine::Transform& t = bullet->transform();
                engine::Vec3 p = t.localPosition();
                if (p.z > 50.0f + fieldLength) t.SetLocalPosition({p.x, p.y, 50.0f});
            }
    }
};

void BM_ZombieChaseFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count, state.range(1) != 0);
    const int perFrame = (count + kFramesPerLifetime - 1) / kFramesPerLifetime;
    for (int i = 0; i < 3; ++i) crowd.scene.Frame(kFrame);
    ZEDROAD_COUNT_BEGIN();
    for (auto _ : state) {
        ZEDROAD_COUNT_TOGGLE();
        crowd.Renew(perFrame);
        crowd.scene.Frame(kFrame);
        ZEDROAD_COUNT_TOGGLE();
    }
    ZEDROAD_COUNT_END();
    state.counters["objects"] = static_cast<double>(crowd.scene.objectCount());
}
BENCHMARK(BM_ZombieChaseFrame)
    ->ArgsProduct({{100, 1000, 10000, 12000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
