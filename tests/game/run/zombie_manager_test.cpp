// Tests of ZombieManager: batches on the record's timer, the boss bracket by level, bonus
// values frozen at spawn, the gates, extra spawns, spawn positions and clearing for battles.
#include "game/run/zombie_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/run/random.h"
#include "zombie_test_scene.h"

namespace game {
namespace {

using testing::ZombieSpec;
using testing::ZombieWorld;

// The fixture gives the spawner this many regular and boss templates, and each template pays a
// different amount, so the gold of the live zombies tells which one was chosen. SetUp starts the
// scene with the gate closed; a test then changes the record and calls RecordArrives to start the
// timed spawning, or asks for extras directly, which need no open gate. Periods are counted from
// RecordArrives, and time moves on only through Run and Frame.
constexpr int kLevels = 4;
// Regular templates pay 0 to 3 and bosses 100 to 103, so the two ranges cannot be confused.
constexpr float kBossGoldBase = 100.0f;

// A spawner with regular templates paying their level in coins and bosses paying 100 + bracket,
// three spawn points, an open gate and a finished tutorial.
class ZombieManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the drawn spawn positions the same on each run.
        Random::Seed(7);
        world.record().rehber = 1.0f;
        world.record().Zombie_Spawn_Time = 3.0f;
        world.record().Zombie_Spawn_Multiple = 1.0f;
        engine::GameObject& holder = world.scene.CreateGameObject("Managers");
        manager = &holder.AddComponent<ZombieManager>();
        for (int i = 0; i < kLevels; ++i) {
            const ZombieSpec regular{.givenGold = static_cast<float>(i), .withPortal = false};
            manager->Zombies.emplace_back(
                world.BuildZombieTemplate(regular, "Zombie" + std::to_string(i)).root);
            const ZombieSpec boss{.givenGold = kBossGoldBase + static_cast<float>(i), .withPortal = false};
            manager->Zombies_Boss.emplace_back(
                world.BuildZombieTemplate(boss, "Boss" + std::to_string(i)).root);
        }
        // Each axis has its own range of values: at an unmixed point y is 10 times x and z is 100
        // times x, which the position test relies on.
        const engine::Vec3 points[] = {{1.0f, 10.0f, 100.0f}, {2.0f, 20.0f, 200.0f}, {3.0f, 30.0f, 300.0f}};
        for (const engine::Vec3& p : points) {
            engine::GameObject& point = world.scene.CreateGameObject("SpawnPoint");
            point.transform().SetPosition(p);
            manager->Zombie_Spawn_Pos.emplace_back(&point);
        }
        // The scene starts before the record is in place: the gate is still closed.
        world.login.onaylandi = false;
        // Templates and spawn points have to be in place before play starts. The short frame then
        // lets the spawner go through its start with nothing spawned.
        world.scene.BeginPlay();
        world.scene.Frame(0.25f);
    }

    // The record arrives: the gate opens and the spawn timer takes the record's period.
    void RecordArrives() {
        world.login.onaylandi = true;
        manager->Butun_Verileri_Tekrar_Guncelle();
    }

    // Coins paid by the live zombies, in the order they were found.
    std::vector<float> LiveGold() const {
        // Both tags are needed because a zombie changes from one to the other after a second;
        // dying ones, tagged "dead", are left out. Those still appearing come first, so across
        // batches this is not the order of spawning.
        std::vector<float> gold;
        for (const char* tag : {"will_be_Enemy", "Enemy"})
            for (const engine::GameObject* o : world.scene.FindGameObjectsWithTag(tag))
                gold.push_back(o->GetComponent<ZombieClass>()->Given_Gold);
        return gold;
    }

    ZombieWorld world;
    ZombieManager* manager = nullptr;
};

TEST_F(ZombieManagerTest, ABatchOfThreeEveryPeriod) {
    // The multiple is the batch size and the level picks the template: level 2 gives zombies that
    // pay 2 coins.
    world.record().Zombie_Spawn_Multiple = 3.0f;
    world.record().Zombie_Level = 2.0f;
    RecordArrives();
    world.Run(2.75f);
    EXPECT_EQ(world.LiveZombieCount(), 0u);
    world.Run(0.25f);
    EXPECT_EQ(LiveGold(), (std::vector<float>{2.0f, 2.0f, 2.0f}));
    world.Run(2.75f);
    EXPECT_EQ(world.LiveZombieCount(), 3u);
    world.Run(0.25f);
    // The first batch is still on the road, being far from the end of its 20 seconds.
    EXPECT_EQ(world.LiveZombieCount(), 6u);
}

// Whatever the record or the callers ask for, the road never holds more than the spawner's limit.
TEST_F(ZombieManagerTest, SpawningIsBoundedWhateverIsAsked) {
    world.record().Zombie_Spawn_Multiple = 1e6f;
    RecordArrives();
    world.Run(3.0f);
    // The request for a million is cut to the batch limit.
    EXPECT_EQ(world.LiveZombieCount(), static_cast<std::size_t>(ZombieManager::kMaxBatch));
    // Regular and boss extras count towards the same limit: after both calls the road is exactly
    // full.
    manager->EkstraZombie(1000000);
    manager->EkstraZombie_Boss(1000000);
    EXPECT_EQ(world.LiveZombieCount(), ZombieManager::kMaxZombiesOnRoad);
    // Three more periods pass with the road full and none of the zombies old enough to leave, so
    // the timed batches must add nothing.
    world.Run(9.0f);
    EXPECT_EQ(world.LiveZombieCount(), ZombieManager::kMaxZombiesOnRoad);
}

TEST_F(ZombieManagerTest, AFrameLongerThanThePeriodGivesOneBatch) {
    RecordArrives();
    // Seven seconds hold two whole periods of 3 s and a rest of 1 s, yet one batch comes and the
    // timer starts afresh. If the rest were carried over, the next batch would come after 2 s
    // instead of 3.
    world.scene.Frame(7.0f);
    EXPECT_EQ(world.LiveZombieCount(), 1u);
    world.Run(2.75f);
    EXPECT_EQ(world.LiveZombieCount(), 1u);
    world.Run(0.25f);
    EXPECT_EQ(world.LiveZombieCount(), 2u);
}

TEST_F(ZombieManagerTest, ABossEveryFifteenSeconds) {
    // A regular period of 100 s keeps ordinary zombies out of the boss count.
    world.record().Zombie_Spawn_Time = 100.0f;
    world.record().Zombie_Level = 6.0f;
    RecordArrives();
    world.Run(14.75f);
    EXPECT_TRUE(LiveGold().empty());
    world.Run(0.25f);
    // Level 6 falls in bracket 1, whose template pays 100 + 1.
    EXPECT_EQ(LiveGold(), (std::vector<float>{kBossGoldBase + 1.0f}));
    EXPECT_EQ(manager->which_zombie_boss, 1);
}

struct BossCase {
    float level;
    // The choice left from an earlier boss, which some levels keep.
    int chosenBefore;
    int expected;
};

class ZombieBossChoiceTest : public ZombieManagerTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(ZombieBossChoiceTest, BossTemplateByLevelBracket) {
    const BossCase& c = GetParam();
    world.record().Zombie_Level = c.level;
    manager->which_zombie_boss = c.chosenBefore;
    // The gate is still closed here; a direct request works all the same, and both bosses come
    // from the same template.
    manager->EkstraZombie_Boss(2);
    EXPECT_EQ(manager->which_zombie_boss, c.expected);
    const float gold = kBossGoldBase + static_cast<float>(c.expected);
    EXPECT_EQ(LiveGold(), (std::vector<float>{gold, gold}));
}

// Level 4 replaces an earlier 3 with bracket 0, and 5, 12 and 16 give brackets 1, 2 and 3. Levels
// 17 and 40 choose nothing new, so the earlier 2 and 1 stay.
INSTANTIATE_TEST_SUITE_P(Levels, ZombieBossChoiceTest,
                         ::testing::Values(BossCase{4.0f, 3, 0}, BossCase{5.0f, 0, 1}, BossCase{12.0f, 0, 2},
                                           BossCase{16.0f, 0, 3}, BossCase{17.0f, 2, 2},
                                           BossCase{40.0f, 1, 1}),
                         [](const auto& info) {
                             // The level alone makes the name, so two rows must not share one.
                             return "level_" + std::to_string(static_cast<int>(info.param.level));
                         });

TEST_F(ZombieManagerTest, BonusValuesAreFrozenAtSpawn) {
    world.record().Zombie_Level = 1.0f;
    manager->extra_coin_from_click = 50;
    manager->extra_rank_from_click = 200;
    manager->extra_coin_from_click_reklam = 2;
    manager->EkstraZombie(1);
    manager->extra_coin_from_click = 0;
    manager->extra_rank_from_click = 0;
    // The neutral value of the multiplier is 1, while the two added bonuses go back to 0.
    manager->extra_coin_from_click_reklam = 1;
    manager->EkstraZombie(1);

    const auto& spawned = world.scene.FindGameObjectsWithTag("will_be_Enemy");
    // No frame has run since the spawns, so both are still appearing and carry this tag, with the
    // earlier one first.
    ASSERT_EQ(spawned.size(), 2u);
    const auto* first = spawned[0]->GetComponent<ZombieClass>();
    const auto* second = spawned[1]->GetComponent<ZombieClass>();
    EXPECT_EQ(first->extra_coin_from_click, 50);
    EXPECT_EQ(first->extra_rank_from_click, 200);
    EXPECT_EQ(first->extra_coin_from_click_reklam, 2);
    EXPECT_EQ(second->extra_coin_from_click, 0);
    EXPECT_EQ(second->extra_rank_from_click, 0);
    EXPECT_EQ(second->extra_coin_from_click_reklam, 1);
}

TEST_F(ZombieManagerTest, SpawnCoordinatesComeFromThreeIndependentDraws) {
    // Sixty zombies make it very unlikely that one of the three values on an axis is never drawn.
    manager->EkstraZombie(60);
    std::set<float> xs, ys, zs;
    bool mixed = false;
    for (const engine::GameObject* zombie : world.scene.FindGameObjectsWithTag("will_be_Enemy")) {
        const engine::Vec3 p = zombie->transform().position();
        xs.insert(p.x);
        ys.insert(p.y);
        zs.insert(p.z);
        // A zombie at (2, 20, 200) stands on a single spawn point, while (2, 10, 300) takes its
        // axes from different ones. The comparison is exact because these small whole numbers have
        // no rounding error.
        mixed |= p.y != p.x * 10.0f || p.z != p.x * 100.0f;
    }
    EXPECT_EQ(xs, (std::set<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(ys, (std::set<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(zs, (std::set<float>{100.0f, 200.0f, 300.0f}));
    EXPECT_TRUE(mixed);
}

struct GateCase {
    const char* what;
    // Each row below closes one of the three conditions and leaves the other two open, so any one
    // of them must be enough to stop the spawning.
    bool signedIn;
    float rehber;
    bool stopped;
};

class ZombieGateTest : public ZombieManagerTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ZombieGateTest, NothingSpawnsWhileClosedButExtrasStillAppear) {
    const GateCase& c = GetParam();
    // The timers are set up with the gate open and the condition is closed afterwards, so nothing
    // but that condition holds the batches back.
    RecordArrives();
    world.login.onaylandi = c.signedIn;
    world.record().rehber = c.rehber;
    manager->Stop_Everything = c.stopped;
    // Long enough for five regular periods of 3 s and one boss period of 15 s.
    world.Run(16.0f);
    EXPECT_EQ(world.LiveZombieCount(), 0u);

    manager->EkstraZombie(10);
    manager->EkstraZombie_Boss(5);
    EXPECT_EQ(world.LiveZombieCount(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Gates, ZombieGateTest,
                         ::testing::Values(GateCase{"not_signed_in", false, 1.0f, false},
                                           GateCase{"tutorial_unfinished", true, 0.0f, false},
                                           GateCase{"stopped_for_battle", true, 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZombieManagerTest, StopAndStartClearTheRoadAndKeepTheTimers) {
    RecordArrives();
    world.Run(2.0f);  // 1 s left of the regular period, 13 s of the boss period
    manager->EkstraZombie(3);
    world.Run(1.25f);  // the first batch came at 3 s; the extras are targets now
    // At 3.25 s the regular batch is a quarter second old and not yet tagged "Enemy", so this
    // picks one of the extras.
    ZombieClass* dying = world.scene.FindGameObjectsWithTag("Enemy").front()->GetComponent<ZombieClass>();
    engine::Ref<engine::GameObject> dyingBody = &dying->gameObject();
    dying->DamageTaken(dying->Health);
    world.Run(0.5f);  // 2.25 s left of the regular period, 11.25 s of the boss period

    // Zombies still appearing and those already targets are removed at once, but the dying one is
    // left to finish its own sequence.
    manager->StopEverything();
    EXPECT_TRUE(manager->Stop_Everything);
    EXPECT_EQ(world.LiveZombieCount(), 0u);
    EXPECT_TRUE(dyingBody);  // a dying zombie removes itself
    // Running timers would pass ten regular and two boss periods in this time; they stand still
    // instead.
    world.Run(30.0f);
    EXPECT_EQ(world.LiveZombieCount(), 0u);

    manager->StartEverything();
    EXPECT_FALSE(manager->Stop_Everything);
    EXPECT_EQ(world.LiveZombieCount(), 0u);
    // Of the 2.25 s left before the stop, 0.25 s still remains after this.
    world.Run(2.0f);
    EXPECT_EQ(world.LiveZombieCount(), 0u);
    world.Run(0.25f);
    EXPECT_EQ(LiveGold(), (std::vector<float>{1.0f}));
    // This ends 11 s after the restart. Regular batches came at 2.25, 5.25 and 8.25 s, and the
    // boss still has 0.25 s to wait.
    world.Run(9.0f - 0.25f);
    EXPECT_EQ(LiveGold().size(), 3u);  // two more regular batches, no boss yet
    // At 11.25 s the fourth regular batch (2.25 + 3 * 3) and the boss fall due together, which
    // takes the count from three to five.
    world.Run(0.25f);
    const std::vector<float> gold = LiveGold();
    EXPECT_EQ(gold.size(), 5u);
    EXPECT_EQ(std::count(gold.begin(), gold.end(), kBossGoldBase), 1);
}

TEST(ZombieManagerStartTest, SceneStartResetsTheAdvertMultiplierAndTheStop) {
    ZombieWorld other;
    auto& fresh = other.scene.CreateGameObject("Managers").AddComponent<ZombieManager>();
    // Both values are set before play begins, so the checks below show that the scene's start
    // overwrites them.
    fresh.extra_coin_from_click_reklam = 5;
    fresh.Stop_Everything = true;
    other.scene.BeginPlay();
    other.scene.Frame(0.25f);
    EXPECT_EQ(fresh.extra_coin_from_click_reklam, 1);
    EXPECT_FALSE(fresh.Stop_Everything);
    // The spawner makes itself reachable through the static pointer when it starts.
    EXPECT_EQ(ZombieManager::instance, &fresh);
}

}  // namespace
}  // namespace game
