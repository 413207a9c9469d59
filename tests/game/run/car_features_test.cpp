// Tests of the car statistics, the opponent's attack formula, driving and the level-up flash.
#include "game/run/car_features.h"

#include <gtest/gtest.h>

#include "car_test_scene.h"

namespace game {
namespace {

// Checks the car's combat totals, the opponent's attack formula, driving and the level-up flash.
// Each table row supplies saved values, garage bonuses and a pickup value; the parameterised test
// writes them into a fresh CarTestScene and compares the four totals read through
// CarFeatures::instance. The driving and flash tests instead advance that scene frame by frame and
// look at positions and lifetimes. Tests that use the scene call BeginPlay before they touch the
// statistics or move the car.
struct StatisticsCase {
    const char* name;
    float damage, damage2x, health, defense, bulletMultiple;
    float bonusAttack, bonusHealth, bonusDefense, bonusBullet;
    int pickupBullets;
    // Expected totals. Attack is (damage + bonusAttack) × damage2x, so AttackDoubled gives (13 +
    // 2) × 2 = 30. Bullets are a plain sum: PickupBullets gives 1 + 1 + 3 = 5, and HealthDefense
    // gives 2 + 0.5 = 2.5, so fractions are kept.
    float attack, totalHealth, totalDefense, bullets;
};

class CarStatisticsTest : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(CarStatisticsTest, CombinesRecordGarageAndPickup) {
    const StatisticsCase& c = GetParam();
    gametest::CarTestScene world;
    world.scene.BeginPlay();
    // The inputs are written after BeginPlay, so the totals must be worked out from the current
    // values on each call, not stored at start.
    world.record->Damage = c.damage;
    world.record->Damage2x = c.damage2x;
    world.record->Health = c.health;
    world.record->Defense = c.defense;
    world.record->Bullet_Multiple = c.bulletMultiple;
    world.garage->temporary_attack = c.bonusAttack;
    world.garage->temporary_health = c.bonusHealth;
    world.garage->temporary_defense = c.bonusDefense;
    world.garage->temporary_bullet = c.bonusBullet;
    world.attack->extra_bullet_from_click = c.pickupBullets;
    CarFeatures& stats = *CarFeatures::instance;
    EXPECT_FLOAT_EQ(stats.Calculate_All_Attack_Void(), c.attack);
    EXPECT_FLOAT_EQ(stats.Calculate_All_Health_Void(), c.totalHealth);
    EXPECT_FLOAT_EQ(stats.Calculate_All_Defense_Void(), c.totalDefense);
    EXPECT_FLOAT_EQ(stats.Calculate_All_Bullet_Void(), c.bullets);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CarStatisticsTest,
    ::testing::Values(StatisticsCase{"AttackBonus", 13, 1, 100, 5, 1, 2, 0, 0, 0, 0, 15, 100, 5, 1},
                      StatisticsCase{"AttackDoubled", 13, 2, 100, 5, 1, 2, 0, 0, 0, 0, 30, 100, 5, 1},
                      StatisticsCase{"PickupBullets", 13, 1, 100, 5, 1, 0, 0, 0, 1, 3, 13, 100, 5, 5},
                      StatisticsCase{"PickupOver", 13, 1, 100, 5, 1, 0, 0, 0, 1, 0, 13, 100, 5, 2},
                      StatisticsCase{"HealthDefense", 1, 1, 250, 7, 2, 0, 40, 3, 0.5f, 0, 1, 290, 10, 2.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarFeaturesTest, WithoutARecordEveryStatisticIsZero) {
    gametest::CarTestScene world;
    world.scene.BeginPlay();
    // Destroys the object that world.record points to, so nothing below may go through that
    // pointer.
    DataManager::instance->playerData.reset();
    CarFeatures& stats = *CarFeatures::instance;
    EXPECT_EQ(stats.Calculate_All_Attack_Void(), 0.0f);
    EXPECT_EQ(stats.Calculate_All_Health_Void(), 0.0f);
    EXPECT_EQ(stats.Calculate_All_Defense_Void(), 0.0f);
    EXPECT_EQ(stats.Calculate_All_Bullet_Void(), 0.0f);
}

TEST(CarFeaturesTest, OpponentAttackUsesTheSameFormulaInSinglePrecision) {
    // Needs no scene, because the formula takes all its inputs as arguments: (13 + 2) × 2 = 30.
    CarFeatures stats;
    EXPECT_FLOAT_EQ(stats.Calculate_Enemy_All_Attack_Void(13, 2, 2), 30.0f);
    // 16777216 + 1 is not a single-precision number: the sum rounds back before the doubling.
    EXPECT_EQ(stats.Calculate_Enemy_All_Attack_Void(16777216.0f, 1.0f, 2.0f), 33554432.0f);
}

TEST(CarFeaturesTest, DrivesFiveUnitsASecondUnlessStopped) {
    gametest::CarTestScene world;
    world.scene.BeginPlay();  // waking clears the hold the test scene starts with
    world.Run(1.0f, 0.01f);
    const float z = world.car->transform().position().z;
    // The tolerance allows one frame more or less: 5 units a second × 0.01 s = 0.05, and Run adds
    // up its time in floats, so the frame count can be off by one.
    EXPECT_NEAR(z, 5.0f, 0.06f);
    world.features->Stop_Everything();
    world.Run(1.0f, 0.01f);
    EXPECT_FLOAT_EQ(world.car->transform().position().z, z);
    world.features->Start_Everything();
    world.Run(0.5f, 0.01f);
    EXPECT_NEAR(world.car->transform().position().z, z + 2.5f, 0.06f);
    EXPECT_FLOAT_EQ(world.car->transform().position().x, 0.0f);
}

TEST(CarFeaturesTest, LevelUpFlashRidesAboveTheCarForTwoSeconds) {
    gametest::CarTestScene world;
    engine::GameObject& flash = world.scene.CreateTemplate("LevelUp");
    world.features->Car_Level_Up_Particle = &flash;
    world.scene.BeginPlay();
    // Keeps the car from driving, so it stays at the position set by hand and the flash can be
    // compared exactly.
    world.features->Stop_Everything();
    world.car->transform().SetPosition({2, 0, 7});
    world.features->CarLevelUpEffect();
    ASSERT_EQ(world.car->transform().childCount(), 4u);  // three muzzles and the flash
    // The muzzles were attached first and take indices 0 to 2. The Ref tests false once the flash
    // is destroyed, which a raw pointer could not show.
    engine::Ref<engine::GameObject> copy = &world.car->transform().GetChild(3)->gameObject();
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{2, 1, 7}));
    world.Run(1.9f, 0.01f);
    EXPECT_TRUE(copy);
    // 1.9 s and then 2.1 s in total bracket the two-second lifetime.
    world.Run(0.2f, 0.01f);
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace game
