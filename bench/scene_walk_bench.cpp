// Main-thread cost of gathering what the window draws: the scene walk over a road of zombies
// made from the game's own zombie template (object, body, coins-won label and portal each),
// every one revealed and a target, so each gives its shape and its health bar.
//
// Argument: zombies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "client/scene_walk.h"
#include "engine/scene.h"
#include "game/scene/content.h"
#include "game/scene/templates.h"

namespace {

constexpr int kColumns = 100;
constexpr float kSpacing = 1.5f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRevealSeconds = 3.0f;  // past the zombies' appearing

struct Road {
    engine::Scene scene;

    explicit Road(int count) {
        const game::ContentResult content = game::LoadContent(game::DefaultContentPath());
        if (!content.ok) {
            std::fprintf(stderr, "scene_walk_bench: %s\n", content.error.c_str());
            return;
        }
        const game::RunTemplates templates = game::BuildRunTemplates(scene, content.content);
        scene.BeginPlay();
        const engine::GameObject& zombie = *templates.zombies.at(1);
        for (int i = 0; i < count; ++i)
            scene.Instantiate(zombie,
                              {static_cast<float>(i % kColumns) * kSpacing, 0.0f,
                               static_cast<float>(i / kColumns) * kSpacing},
                              engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
        for (float t = 0.0f; t < kRevealSeconds; t += kFrame) scene.Frame(kFrame);
    }
};

void BM_SceneWalk(benchmark::State& state) {
    const auto road = std::make_unique<Road>(static_cast<int>(state.range(0)));
    client::SceneDrawList list;
    for (auto _ : state) {
        client::WalkScene(road->scene, list);
        benchmark::DoNotOptimize(list.bars.data());
    }
    state.counters["shapes"] = static_cast<double>(list.shapeCount());
    state.counters["bars"] = static_cast<double>(list.bars.size());
}
BENCHMARK(BM_SceneWalk)->Arg(1000)->Arg(5000)->Arg(12000)->Unit(benchmark::kMillisecond);

}  // namespace
