// Tests of ZombieClass: the reward paid at death, paying once when two bullets hit in one
// physics step, the death sequence, the opponent car's damage and its removal without reward.
#include "game/run/zombie_class.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "game/battle/battle_area.h"
#include "zombie_test_scene.h"

namespace game {
namespace {

using testing::ZombieSpec;
using testing::ZombieWorld;

// Each test builds a ZombieWorld, makes a template, starts play, spawns a copy and waits this
// long, so that the zombie carries the tag "Enemy" before it is hit. Damage then goes in through
// DamageTaken, and the results are read from the zombie, from the player record and from the
// tagged effect objects in the scene. Tests that outlive the zombie hold its object through an
// engine::Ref, which turns false once the object is gone.
constexpr float kRevealed = 1.25f;  // past the 1 s of appearing

// ---- rewards

struct RewardCase {
    const char* what;
    // Inputs of the coin reward, continued by the two integers below: the doubler applies to the
    // sum of given gold, increase and extra coins, and the multiplier scales the reward too.
    float coin2x, givenGold, coinIncrease;
    int extraCoin, coinMultiplier;
    // Inputs of the score reward: the doubler applies to given score plus bonus, and extraRank is
    // added as well.
    float score2x, givenScore, scoreBonus;
    int extraRank;
    float expectedGold, expectedScore;
    // The label is compared as text, so it fixes the sign, the lack of digit grouping and the
    // dropped trailing zeros.
    const char* expectedLabel;
};

class ZombieRewardTest : public ::testing::TestWithParam<RewardCase> {};

TEST_P(ZombieRewardTest, KillPaysTheFormulaIntoTheRecord) {
    const RewardCase& c = GetParam();
    ZombieWorld world;
    SaveData& record = world.record();
    record.coin_2x = c.coin2x;
    record.Coin_Increase_From_Monster = c.coinIncrease;
    record.score_2x = c.score2x;
    record.skorbonus = c.scoreBonus;
    // The balances start above zero so that a reward which replaced them instead of being added
    // would show: in the first case Coin must end at 1000 + 130 = 1130.
    record.Coin = 1000.0f;
    record.character_score = 5.0f;
    record.mission_reach_rank = 7.0f;
    const auto made = world.BuildZombieTemplate({.givenGold = c.givenGold, .givenScore = c.givenScore});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made);
    // The bonus values belong to the spawned zombie, not to the record or the template, so they
    // are set after Spawn and before the kill.
    zombie.extra_coin_from_click = c.extraCoin;
    zombie.extra_rank_from_click = c.extraRank;
    zombie.extra_coin_from_click_reklam = c.coinMultiplier;
    world.Run(kRevealed);

    // Damage equal to the remaining health is enough to kill; the reward is paid inside this call,
    // with no frame needed afterwards.
    zombie.DamageTaken(zombie.Health);

    EXPECT_FLOAT_EQ(zombie.Total_Gold, c.expectedGold);
    EXPECT_FLOAT_EQ(zombie.Total_score, c.expectedScore);
    EXPECT_FLOAT_EQ(record.Coin, 1000.0f + c.expectedGold);
    EXPECT_FLOAT_EQ(record.character_score, 5.0f + c.expectedScore);
    // The same score goes to two places in the record, the character's total and the mission's
    // progress.
    EXPECT_FLOAT_EQ(record.mission_reach_rank, 7.0f + c.expectedScore);
    EXPECT_FLOAT_EQ(record.mission_defeat_enemies_current, 1.0f);
    EXPECT_EQ(zombie.Coin_Text->text, c.expectedLabel);
    EXPECT_TRUE(zombie.Coin_Notification->activeSelf());
    EXPECT_TRUE(zombie.zombie_IsDead);
    EXPECT_EQ(zombie.gameObject().tag(), "dead");
}

// The first row gives 2 * (10 + 5 + 50) * 1 = 130 coins and 1 * (20 + 0) + 200 = 220 score. The
// second gives 1 * 10 * 3 = 30 coins and 2 * (20 + 5) = 50 score. The third uses a value large
// enough to show grouping if there were some, and the fourth keeps two decimals: 2.5 + 0.25 =
// 2.75.
INSTANTIATE_TEST_SUITE_P(
    Rewards, ZombieRewardTest,
    ::testing::Values(
        RewardCase{"coin bonus doubled", 2, 10, 5, 50, 1, 1, 20, 0, 200, 130, 220, "+130"},
        RewardCase{"advert multiplier and score doubler", 1, 10, 0, 0, 3, 2, 20, 5, 0, 30, 50, "+30"},
        RewardCase{"label without grouping", 1, 1234567, 0, 0, 1, 1, 0, 0, 0, 1234567, 0, "+1234567"},
        RewardCase{"fractional reward", 1, 2.5f, 0.25f, 0, 1, 1, 0.5f, 0, 0, 2.75f, 0.5f, "+2.75"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces of the
        // description are replaced: "fractional reward" becomes "fractional_reward".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// ---- paying once

// A bullet as the weapon makes it: on contact it damages only objects tagged "Enemy".
class TagRuleBullet : public engine::ComponentOf<TagRuleBullet> {
public:
    static constexpr std::string_view kTypeName = "TagRuleBullet";
    float damage = 0.0f;
    void OnTriggerEnter(engine::Collider& other) override {
        // The tag is read at the moment of contact. Once the first bullet has killed the zombie
        // its tag is "dead", so the second bullet returns here and does no damage.
        if (!other.gameObject().CompareTag("Enemy")) return;
        if (auto* zombie = other.gameObject().GetComponent<ZombieClass>()) zombie->DamageTaken(damage);
        scene().Destroy(gameObject());
    }
};

TEST(ZombieKillTest, TwoBulletsInOnePhysicsStepPayOnce) {
    ZombieWorld world;
    const auto made = world.BuildZombieTemplate({.health = 50.0f, .givenGold = 10.0f, .givenScore = 20.0f});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made);
    world.Run(kRevealed);
    ASSERT_EQ(zombie.gameObject().tag(), "Enemy");

    // Either bullet alone carries the zombie's full health of 50, so a second payment would show
    // as 20 coins and two defeated enemies.
    for (const char* name : {"BulletA", "BulletB"}) {
        engine::GameObject& bullet = world.scene.CreateGameObject(name);
        // The bullet acts in OnTriggerEnter, so its collider has to be a trigger.
        bullet.AddComponent<engine::SphereCollider>().isTrigger = true;
        bullet.AddComponent<engine::Rigidbody>();
        bullet.AddComponent<TagRuleBullet>().damage = 50.0f;
    }
    // A single short frame is run so that both contacts are handled together, with no later frame
    // in between to remove the dead zombie.
    world.scene.Frame(0.02f);

    EXPECT_FLOAT_EQ(world.record().Coin, 10.0f);
    EXPECT_FLOAT_EQ(world.record().character_score, 20.0f);
    EXPECT_FLOAT_EQ(world.record().mission_defeat_enemies_current, 1.0f);
    EXPECT_EQ(zombie.gameObject().tag(), "dead");
}

// ---- death sequence

TEST(ZombieKillTest, DeathShowsEffectsShrinksAndRemovesWithinOneSecond) {
    ZombieWorld world;
    const auto made = world.BuildZombieTemplate({.health = 30.0f});
    world.scene.BeginPlay();
    const engine::Vec3 at{4.0f, 0.0f, 40.0f};
    ZombieFollow& zombie = world.Spawn(made, at);
    // Taken while the zombie lives, because the plain reference must not be used once the object
    // has been removed.
    engine::Ref<engine::GameObject> body = &zombie.gameObject();
    world.Run(kRevealed);

    zombie.DamageTaken(10.0f);  // a hit that does not kill
    const auto& blood = world.scene.FindGameObjectsWithTag("blood_fx");
    ASSERT_EQ(blood.size(), 1u);
    // The blood appears one unit up and three units towards lower z, here at (4, 1, 37).
    EXPECT_EQ(blood[0]->transform().position(), at + engine::Vec3(0.0f, 1.0f, -3.0f));
    // The bar's value falls from 30 to 20 while its maximum stays at the starting health.
    EXPECT_FLOAT_EQ(zombie.healthbar->value(), 20.0f);
    EXPECT_FLOAT_EQ(zombie.healthbar->maxValue, 30.0f);
    world.Run(0.5f);
    EXPECT_TRUE(world.scene.FindGameObjectsWithTag("blood_fx").empty());

    // Exactly the 20 health left after the first hit, so this one kills.
    zombie.DamageTaken(20.0f);
    const auto& dead = world.scene.FindGameObjectsWithTag("dead_fx");
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(dead[0]->transform().position(), at + engine::Vec3(0.0f, 0.0f, -1.5f));
    EXPECT_FALSE(zombie.canvas->gameObject().activeSelf());
    // With the rigid body gone and the collider turned into a trigger, the corpse no longer pushes
    // or blocks other bodies while it shrinks.
    EXPECT_EQ(zombie.gameObject().GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(zombie.gameObject().GetComponent<engine::CapsuleCollider>()->isTrigger);

    world.Run(0.5f);
    ASSERT_TRUE(body);
    // Half a second after the kill the shrinking has begun but is less than half done; the next
    // check comes at 0.5 + 0.75 = 1.25 s, when the body and the death effect must both be gone.
    EXPECT_LT(body->transform().localScale().x, 1.0f);
    EXPECT_GT(body->transform().localScale().x, 0.5f);
    world.Run(0.75f);
    EXPECT_FALSE(body);
    EXPECT_TRUE(world.scene.FindGameObjectsWithTag("dead_fx").empty());
}

// ---- opponent car

struct CarDamageCase {
    const char* what;
    bool isCar;
    bool battleEnded;
    float damage;
    float expectedHealth;
    // Whether the hit must be refused with a log line; the other rows check that the line stays
    // absent.
    bool expectRefusalLog;
};

class CarDamageTest : public ::testing::TestWithParam<CarDamageCase> {};

TEST_P(CarDamageTest, DefenseDividesCarDamageUntilTheBattleEnds) {
    const CarDamageCase& c = GetParam();
    ZombieWorld world;
    // In place before the hit, so the refusal message can be caught.
    engine::CaptureSink log;
    auto& arena = world.scene.CreateGameObject("Arena").AddComponent<BattleArea>();
    const auto made = world.BuildZombieTemplate({.health = 100.0f, .isCar = c.isCar});
    world.scene.BeginPlay();
    ZombieFollow& target = world.Spawn(made);
    // Set for the ordinary zombie as well, which is how its row shows that defense plays no part
    // there.
    target.Defense = 4.0f;
    world.Run(kRevealed);
    // Changed just before the hit: the target appears while the battle is still on.
    arena.is_battle_end = c.battleEnded;

    target.DamageTaken(c.damage);

    EXPECT_FLOAT_EQ(target.Health, c.expectedHealth);
    EXPECT_FLOAT_EQ(target.healthbar->value(), c.expectedHealth);
    EXPECT_EQ(log.Contains("[CAR 2] : battle has ended, it doesn't take damage anymore."),
              c.expectRefusalLog);
}

// The car loses 100 / 4 = 25 and keeps 75; after the battle it keeps 100. The zombie loses the
// full 60 and keeps 40, where a division by 4 would have left 85.
INSTANTIATE_TEST_SUITE_P(
    Modes, CarDamageTest,
    ::testing::Values(CarDamageCase{"car", true, false, 100.0f, 75.0f, false},
                      CarDamageCase{"car_after_battle", true, true, 100.0f, 100.0f, true},
                      CarDamageCase{"zombie_ignores_defense", false, false, 60.0f, 40.0f, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CarKillTest, KillingTheCarPaysTheTemplateRewardAndCounts) {
    ZombieWorld world;
    world.record().Coin_Increase_From_Monster = 5.0f;
    world.scene.CreateGameObject("Arena").AddComponent<BattleArea>();
    const auto made =
        world.BuildZombieTemplate({.health = 100.0f, .givenGold = 40.0f, .givenScore = 9.0f, .isCar = true});
    world.scene.BeginPlay();
    ZombieFollow& car = world.Spawn(made);
    // A defense of 1 leaves the damage undivided, so the 100 below kills the car in one hit.
    car.Defense = 1.0f;
    world.Run(kRevealed);

    car.DamageTaken(100.0f);

    // The template's 40 coins plus the record's increase of 5.
    EXPECT_FLOAT_EQ(world.record().Coin, 45.0f);
    EXPECT_FLOAT_EQ(world.record().character_score, 9.0f);
    EXPECT_FLOAT_EQ(world.record().mission_defeat_enemies_current, 1.0f);
    // The car's collider is a box where the zombie's is a capsule, and death has to turn it into a
    // trigger just the same.
    EXPECT_TRUE(car.gameObject().GetComponent<engine::BoxCollider>()->isTrigger);
}

TEST(CarKillTest, DestroyEnemyCarAfterTheBattleRemovesWithoutPaying) {
    ZombieWorld world;
    auto& arena = world.scene.CreateGameObject("Arena").AddComponent<BattleArea>();
    const auto made = world.BuildZombieTemplate({.health = 100.0f, .isCar = true});
    world.scene.BeginPlay();
    ZombieFollow& car = world.Spawn(made);
    engine::Ref<engine::GameObject> body = &car.gameObject();
    car.Defense = 1.0f;
    world.Run(kRevealed);
    arena.is_battle_end = true;

    // DamageTaken refuses hits after the battle, so the car is taken away by this separate call.
    car.Destroy_Enemy_Car();

    EXPECT_TRUE(car.zombie_IsDead);
    EXPECT_EQ(car.gameObject().tag(), "dead");
    // The health is untouched, so the car is marked dead without going through damage and thus
    // without reward, label, effect or mission count.
    EXPECT_FLOAT_EQ(car.Health, 100.0f);
    EXPECT_FALSE(car.Coin_Notification->activeSelf());
    EXPECT_TRUE(world.scene.FindGameObjectsWithTag("dead_fx").empty());
    EXPECT_FLOAT_EQ(world.record().Coin, 0.0f);
    EXPECT_FLOAT_EQ(world.record().mission_defeat_enemies_current, 0.0f);
    world.Run(1.25f);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace game
