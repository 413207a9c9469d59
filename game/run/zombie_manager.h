// ZombieManager: the idle run's spawner. Places regular zombies on the record's timer, level and
// count, a boss every 15 seconds, extra zombies on demand, and clears the road for battles.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "game/instance_component.h"

namespace game {

class ZombieManager : public InstanceComponent<ZombieManager> {
public:
    static constexpr std::string_view kTypeName = "ZombieManager";
    static constexpr float kBossSpawnSeconds = 15.0f;
    // Upper bounds whatever the record says: a regular batch never holds more than the spawn-count
    // upgrade can reach, and no zombie is placed while this many are already on the road
    // (appearing or alive), so a damaged record or a flood of extra spawns cannot exhaust memory.
    static constexpr int kMaxBatch = 10;
    static constexpr std::size_t kMaxZombiesOnRoad = 400;

    std::vector<engine::Ref<engine::GameObject>> Zombies;       // regular templates by level
    std::vector<engine::Ref<engine::GameObject>> Zombies_Boss;  // boss templates by level bracket
    std::vector<engine::Ref<engine::GameObject>> Zombie_Spawn_Pos;
    int which_zombie_boss = 0;
    bool Stop_Everything = false;
    int extra_coin_from_click = 0;
    int extra_rank_from_click = 0;
    int extra_coin_from_click_reklam = 1;

    void Butun_Verileri_Tekrar_Guncelle();
    void EkstraZombie(int how_many);
    void EkstraZombie_Boss(int how_many);
    void StopEverything();
    void StartEverything();
    void DeleteAllZombies();
    void ZombieSpawnManager();
    void ZombieBossSpawnManager();

    void Awake() override;
    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<ZombieManager>& ops);

private:
    // Boss template index for a zombie level; the current choice above the last bracket.
    int BossIndexForLevel(float level) const;
    // A point whose x, y and z come from three independent draws over the spawn points.
    engine::Vec3 DrawSpawnPosition() const;
    // One copy of the template at a drawn position, with this spawner's bonus values.
    void SpawnOne(const engine::Ref<engine::GameObject>& zombieTemplate);
    void SpawnRegular(int count);
    void SpawnBosses(int count);

    float Zombie_Spawn_Timer = 0.0f;
    float Zombie_Boss_Spawn_Timer = kBossSpawnSeconds;
};

}  // namespace game
