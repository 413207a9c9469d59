// frame_step_bench: the cost of one whole frame of the idle run (every component's update,
// routines and delayed calls, fixed steps with trigger contacts, removals) at 1/60 s, with a
// steady number of zombies on the road and a few hundred bullets in flight. Run, not asserted.
// Under callgrind (--collect-atstart=no) only the measured frames are counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/callgrind_marks.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/run/bullet.h"
#include "game/run/random.h"
#include "game/run/zombie_manager.h"
#include "game/scene/game_session.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Zombies are spread over this stretch of road ahead of the car, as a long idle run leaves them.
constexpr float kRoadAheadMin = 40.0f;
constexpr float kRoadAheadMax = 200.0f;
constexpr float kRoadHalfWidth = 5.0f;
// The weapon is tuned between frames to keep about this many bullets in flight: big volleys come
// every frame while fewer fly (on a crowded road bullets hit sooner), small ones every quarter
// second while more do. A big volley is the largest the game can fire: ten bought bullets, the
// best car's five and the biggest pickup's six. (Its pace is far beyond the game's, which the
// bullets in flight need.)
constexpr std::size_t kBulletsInFlight = 300;
constexpr float kBulletsPerVolley = 10.0f;
constexpr float kBulletsPerBigVolley = 21.0f;
constexpr float kFastVolleys = 0.02f;
constexpr float kSlowVolleys = 0.25f;

float Uniform(float min, float max) {
    return min + (max - min) * static_cast<float>(game::Random::Next() % 100000u) / 100000.0f;
}

std::size_t ZombiesOnRoad(const engine::Scene& scene) {
    return scene.FindGameObjectsWithTag("Enemy").size() +
           scene.FindGameObjectsWithTag("will_be_Enemy").size();
}

// Spawns zombies through the spawner until `count` are on the road, and spreads the new ones
// over the road ahead (the spawner puts every one on its single row).
void TopUp(engine::Scene& scene, std::size_t count) {
    const std::size_t now = ZombiesOnRoad(scene);
    if (now >= count || game::ZombieManager::instance == nullptr) return;
    game::ZombieManager::instance->EkstraZombie(static_cast<int>(count - now));
    const float carZ = scene.Find("Car")->transform().position().z;
    // Newly spawned zombies are the last ones in the appearing list.
    std::vector<engine::GameObject*> appearing = scene.FindGameObjectsWithTag("will_be_Enemy");
    const std::size_t added = std::min(appearing.size(), count - now);
    for (std::size_t i = appearing.size() - added; i < appearing.size(); ++i)
        appearing[i]->transform().SetPosition(
            {Uniform(-kRoadHalfWidth, kRoadHalfWidth), 0.0f, carZ + Uniform(kRoadAheadMin, kRoadAheadMax)});
}

std::size_t BulletsInFlight(const engine::Scene& scene) {
    std::size_t count = 0;
    for (const engine::GameObject* root : scene.roots())
        if (root->GetComponent<game::Bullet>() != nullptr) ++count;
    return count;
}

// Between frames: the road topped up; every tenth frame the bullets are counted (a walk over
// every object, kept rare so it does not cool the caches of the frames measured) and the
// weapon's pace set. Answers the last count.
std::size_t KeepSteady(engine::Scene& scene, std::size_t zombies, std::int64_t frame, std::size_t lastCount) {
    TopUp(scene, zombies);
    if (frame % 10 != 0) return lastCount;
    const std::size_t bullets = BulletsInFlight(scene);
    game::SaveData& record = *game::DataManager::instance->playerData;
    const bool few = bullets < kBulletsInFlight;
    record.Car_attack_Speed = few ? kFastVolleys : kSlowVolleys;
    record.Bullet_Multiple = few ? kBulletsPerBigVolley : kBulletsPerVolley;
    return bullets;
}

// A session signed in as a guest, tutorial done, with the fast weapon; null if sign-in fails.
std::unique_ptr<game::GameSession> StartPlaying() {
    game::Random::Seed(11);
    std::string error;
    auto session = game::GameSession::Create(game::SessionOptions{}, error);
    if (session == nullptr) return nullptr;
    for (int i = 0; i < 6; ++i) session->Frame(kFrame);
    engine::GameObject* button = session->scene().Find("Canvas/SignIn/Anonymous");
    if (button == nullptr) return nullptr;
    button->GetComponent<engine::Button>()->Click();
    for (int i = 0; i < 600; ++i) {
        session->Frame(kFrame);
        if (game::DataManager::instance != nullptr && game::DataManager::instance->playerData) break;
    }
    if (game::DataManager::instance == nullptr || !game::DataManager::instance->playerData) return nullptr;
    game::SaveData& record = *game::DataManager::instance->playerData;
    record.rehber = 0.0f;  // no timed batches: the bench keeps the count itself
    record.Bullet_Multiple = kBulletsPerVolley;
    record.Car_attack_Speed = kFastVolleys;
    return session;
}

void BM_FrameStep(benchmark::State& state) {
    const auto zombies = static_cast<std::size_t>(state.range(0));
    auto session = StartPlaying();
    if (session == nullptr) {
        state.SkipWithError("could not sign in");
        return;
    }
    engine::Scene& scene = session->scene();
    // Warm up: fill the road and let the volleys get going.
    std::int64_t frame = 0;
    std::size_t bullets = 0;
    for (; frame < 180; ++frame) {
        bullets = KeepSteady(scene, zombies, frame, bullets);
        session->Frame(kFrame);
    }
    std::size_t bulletSamples = 0;
    std::size_t bulletTotal = 0;
    ZEDROAD_COUNT_BEGIN();
    for (auto _ : state) {
        ZEDROAD_COUNT_TOGGLE();
        session->Frame(kFrame);
        ZEDROAD_COUNT_TOGGLE();
        state.PauseTiming();
        bullets = KeepSteady(scene, zombies, ++frame, bullets);
        bulletTotal += bullets;
        ++bulletSamples;
        state.ResumeTiming();
    }
    ZEDROAD_COUNT_END();
    state.counters["zombies"] = static_cast<double>(ZombiesOnRoad(scene));
    state.counters["bullets"] = bulletSamples > 0 ? static_cast<double>(bulletTotal) / bulletSamples : 0.0;
    state.counters["objects"] = static_cast<double>(scene.objectCount());
}

BENCHMARK(BM_FrameStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(12000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
