// Frame cost of the car's weapon on a crowded road: the nearest-target scan over 12,000 targets,
// and whole frames with the weapon and a few hundred bullets in flight.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/bullet.h"
#include "game/run/car_features.h"
#include "game/run/zombie_class.h"

namespace {

// Times the weapon on a road built directly from scene objects, without a game session. One
// benchmark repeats the target search alone, the other runs whole scene frames with 0 or 300
// bullets. Building happens in CrowdedRoad's constructor, outside the timed loops. Huge health and
// very slow bullets keep the scene nearly unchanged from one iteration to the next.
constexpr int kTargets = 12000;

struct CrowdedRoad {
    engine::Scene scene;
    game::AutomaticAttack* attack = nullptr;

    explicit CrowdedRoad(int bullets) {
        auto& data = scene.CreateGameObject("DataManager").AddComponent<game::DataManager>();
        data.playerData = std::make_unique<game::SaveData>(game::NewPlayerSaveData());
        engine::GameObject& car = scene.CreateGameObject("Car");
        car.AddComponent<game::CarFeatures>();
        attack = &car.AddComponent<game::AutomaticAttack>();
        attack->DelayTime = 1e9f;  // scan every frame, never fire
        for (int i = 0; i < kTargets; ++i) {
            engine::GameObject& target = scene.CreateGameObject("Zombie");
            // Lays targets out in rows of 40: i = 85 gives column 5 and row 2, so x = -15 and z =
            // 22.
            target.transform().SetPosition(
                {static_cast<float>(i % 40) - 20.0f, 0.0f, 20.0f + static_cast<float>(i / 40)});
            target.AddComponent<game::ZombieClass>().Health = 1e9f;
            target.SetTag("Enemy");
        }
        for (int i = 0; i < bullets; ++i) {
            engine::GameObject& object = scene.CreateGameObject("Bullet");
            auto& bullet = object.AddComponent<game::Bullet>();
            bullet.MoveSpeed = 1e-3f;  // steering every frame without arriving
            bullet.aktif = true;
            // The step of 37 spreads bullets over the targets: bullet 2 takes target 74, and
            // bullet 299 takes 11063, so 300 bullets share none. Targets must already be tagged by
            // now.
            bullet.closestEnemy =
                scene.FindGameObjectsWithTag("Enemy")[static_cast<std::size_t>(i * 37 % kTargets)];
        }
        scene.BeginPlay();
    }
};

void BM_NearestTargetScan(benchmark::State& state) {
    CrowdedRoad road(0);
    // DoNotOptimize keeps the otherwise unused result, and with it the search, from being removed.
    for (auto _ : state) benchmark::DoNotOptimize(road.attack->FindClosestEnemyByTag("Enemy"));
    // Reports throughput per target, not per scan.
    state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(BM_NearestTargetScan);

void BM_FrameWithWeaponAndBullets(benchmark::State& state) {
    CrowdedRoad road(static_cast<int>(state.range(0)));
    for (auto _ : state) road.scene.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithWeaponAndBullets)->Arg(0)->Arg(300);

}  // namespace
