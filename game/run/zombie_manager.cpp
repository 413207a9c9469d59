// ZombieManager: the spawner's timers, template choice, spawn positions and road clearing.
#include "game/run/zombie_manager.h"

#include <vector>

#include "engine/scene.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/run/random.h"
#include "game/run/zombie_class.h"

namespace game {

namespace {

// Fills the road from two countdowns that Update runs down while the game is open for play. Each
// expired countdown starts a regular batch or a boss; both, like the extra spawns on demand, end
// in SpawnOne, which enforces the road limit and hands over the click bonuses. Stopping sets a
// flag that freezes the countdowns and clears the road by tag.
constexpr std::string_view kTagEnemy = "Enemy";
constexpr std::string_view kTagAppearing = "will_be_Enemy";

// The live record, or null before it is in place.
void DestroyAllTagged(engine::Scene& scene, std::string_view tag) {
    // Removal changes the tag index, so work on a copy.
    const std::vector<engine::GameObject*> tagged = scene.FindGameObjectsWithTag(tag);
    for (engine::GameObject* object : tagged) scene.Destroy(*object);
}

}  // namespace

// ---- lifecycle

void ZombieManager::Awake() {
    InstanceComponent::Awake();
}

void ZombieManager::Start() {
    Stop_Everything = false;
    extra_coin_from_click_reklam = 1;
    // The first boss needs a full interval of running time, while the regular countdown starts at
    // zero and can fire on the first open frame.
    Zombie_Boss_Spawn_Timer = kBossSpawnSeconds;
}

void ZombieManager::Update() {
    const SaveData* record = LiveRecord();
    const bool gateOpen = FirebaseLogin::instance != nullptr && FirebaseLogin::instance->onaylandi;
    // Both countdowns stand still while any of these conditions holds, so no spawns pile up in the
    // meantime.
    if (!gateOpen || record == nullptr || !(record->rehber > 0.0f) || Stop_Everything) return;

    const float dt = scene().time().deltaTime();
    Zombie_Spawn_Timer -= dt;
    // At most one batch comes per frame, and the countdown restarts from the full interval without
    // carrying over the overshoot.
    if (Zombie_Spawn_Timer <= 0.0f) ZombieSpawnManager();
    Zombie_Boss_Spawn_Timer -= dt;
    if (Zombie_Boss_Spawn_Timer <= 0.0f) ZombieBossSpawnManager();
}

// ---- operations

void ZombieManager::Butun_Verileri_Tekrar_Guncelle() {
    // Restarts the regular countdown at the record's interval: with 8 s left and an interval of 5,
    // the next batch comes in 5 s.
    if (const SaveData* record = LiveRecord()) Zombie_Spawn_Timer = record->Zombie_Spawn_Time;
}

void ZombieManager::ZombieSpawnManager() {
    const SaveData* record = LiveRecord();
    // A count of 2.5 passes for i = 0, 1 and 2 and places 3 zombies; a count of 50 stops at
    // kMaxBatch, which is 10.
    if (record == nullptr) return;
    // The count is compared as a float, so a fractional count rounds up.
    for (int i = 0; i < kMaxBatch && record->Zombie_Spawn_Multiple > static_cast<float>(i); ++i)
        SpawnRegular(1);
    Zombie_Spawn_Timer = record->Zombie_Spawn_Time;
}

void ZombieManager::ZombieBossSpawnManager() {
    SpawnBosses(1);
    Zombie_Boss_Spawn_Timer = kBossSpawnSeconds;
}

void ZombieManager::EkstraZombie(int how_many) {
    // Extra spawns ignore Stop_Everything and leave the countdowns alone.
    SpawnRegular(how_many);
}

void ZombieManager::EkstraZombie_Boss(int how_many) {
    SpawnBosses(how_many);
}

void ZombieManager::StopEverything() {
    Stop_Everything = true;
    DeleteAllZombies();
}

void ZombieManager::StartEverything() {
    // Clears what was placed during the stop before the countdowns go on from where they stood.
    DeleteAllZombies();
    Stop_Everything = false;
}

void ZombieManager::DeleteAllZombies() {
    DestroyAllTagged(scene(), kTagEnemy);
    // A zombie wears this tag for its first second, so clearing only the enemy tag would leave
    // newcomers behind.
    DestroyAllTagged(scene(), kTagAppearing);
}

// ---- spawning

int ZombieManager::BossIndexForLevel(float level) const {
    // Each bound belongs to the lower bracket: level 4 gives 0, 4.5 gives 1, and 16 gives 3. Level
    // 17 keeps the last choice.
    if (level <= 4.0f) return 0;
    if (level <= 8.0f) return 1;
    if (level <= 12.0f) return 2;
    if (level <= 16.0f) return 3;
    return which_zombie_boss;
}

engine::Vec3 ZombieManager::DrawSpawnPosition() const {
    const int count = static_cast<int>(Zombie_Spawn_Pos.size());
    auto coordinate = [&](int axis) {
        const engine::GameObject* point =
            Zombie_Spawn_Pos[static_cast<std::size_t>(Random::Range(count))].Get();
        return point != nullptr ? point->transform().position()[axis] : 0.0f;
    };
    const float x = coordinate(0);
    const float y = coordinate(1);
    const float z = coordinate(2);
    return {x, y, z};
}

void ZombieManager::SpawnOne(const engine::Ref<engine::GameObject>& zombieTemplate) {
    const engine::GameObject* original = zombieTemplate.Get();
    if (original == nullptr || Zombie_Spawn_Pos.empty()) return;
    // Counted anew for each zombie, so a batch stops placing as soon as it reaches the limit.
    // Bodies tagged dead don't count.
    const std::size_t onRoad = scene().FindGameObjectsWithTag(kTagEnemy).size() +
                               scene().FindGameObjectsWithTag(kTagAppearing).size();
    if (onRoad >= kMaxZombiesOnRoad) return;
    engine::GameObject& zombie =
        scene().Instantiate(*original, DrawSpawnPosition(), engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    if (auto* zombieClass = zombie.GetComponent<ZombieClass>()) {
        // The bonuses are copied at spawn, so later changes here don't reach zombies already on
        // the road.
        zombieClass->extra_coin_from_click = extra_coin_from_click;
        zombieClass->extra_rank_from_click = extra_rank_from_click;
        zombieClass->extra_coin_from_click_reklam = extra_coin_from_click_reklam;
    }
}

void ZombieManager::SpawnRegular(int count) {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // The fraction is dropped, so level 3.9 uses template 3; a level outside the list places
    // nothing.
    const auto level = static_cast<int>(record->Zombie_Level);
    if (level < 0 || static_cast<std::size_t>(level) >= Zombies.size()) return;
    for (int i = 0; i < count && i < static_cast<int>(kMaxZombiesOnRoad); ++i)
        SpawnOne(Zombies[static_cast<std::size_t>(level)]);
}

void ZombieManager::SpawnBosses(int count) {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // Stored before the range check, because BossIndexForLevel falls back on this field above the
    // last bracket.
    which_zombie_boss = BossIndexForLevel(record->Zombie_Level);
    if (which_zombie_boss < 0 || static_cast<std::size_t>(which_zombie_boss) >= Zombies_Boss.size()) return;
    for (int i = 0; i < count && i < static_cast<int>(kMaxZombiesOnRoad); ++i)
        SpawnOne(Zombies_Boss[static_cast<std::size_t>(which_zombie_boss)]);
}

void ZombieManager::RegisterOperations(engine::OperationBinder<ZombieManager>& ops) {
    ops.Add("Butun_Verileri_Tekrar_Guncelle", &ZombieManager::Butun_Verileri_Tekrar_Guncelle);
    ops.Add("EkstraZombie", &ZombieManager::EkstraZombie);
    ops.Add("EkstraZombie_Boss", &ZombieManager::EkstraZombie_Boss);
    ops.Add("StopEverything", &ZombieManager::StopEverything);
    ops.Add("StartEverything", &ZombieManager::StartEverything);
    ops.Add("DeleteAllZombies", &ZombieManager::DeleteAllZombies);
    ops.Add("ZombieSpawnManager", &ZombieManager::ZombieSpawnManager);
    ops.Add("ZombieBossSpawnManager", &ZombieManager::ZombieBossSpawnManager);
}

}  // namespace game
