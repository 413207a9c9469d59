// Tests of the car's battle health: filling it from the statistics, hits divided by defense,
// the loss report, and hits after the battle ended.
#include "game/run/car_health.h"

#include <gtest/gtest.h>

#include "car_test_scene.h"
#include "engine/log.h"

namespace game {
namespace {

// Follows the car's health through a battle. The fixture adds CarHealth, a slider and a blood
// template to the shared car scene; Max_Health_Guncelle then loads the totals of record and garage
// and shows the bar. DamageTaken lowers that health, and reaching zero sets is_battle_end on the
// arena, after which further hits change nothing but the log. Tests that deal hits therefore fill
// the health first.
class CarHealthTest : public ::testing::Test {
protected:
    gametest::CarTestScene world;
    CarHealth* health = nullptr;
    engine::Slider* bar = nullptr;
    engine::GameObject* blood = nullptr;

    void SetUp() override {
        health = &world.car->AddComponent<CarHealth>();
        bar = &world.scene.CreateGameObject("HealthBar").AddComponent<engine::Slider>();
        health->health_Slider = bar;
        blood = &world.scene.CreateTemplate("Blood");
        health->bloodeffect = blood;
        world.record->Health = 100;
        world.record->Defense = 5;
        world.scene.BeginPlay();
        // Has to follow BeginPlay, since waking clears an earlier stop and the car would drive
        // off.
        world.features->Stop_Everything();
        world.scene.Frame(0.01f);
    }

    int BloodCopies() const {
        int count = 0;
        // The template is also named "Blood" but is not counted: the hit test expects 0 once its
        // copy is gone.
        for (engine::GameObject* root : world.scene.roots())
            if (root->alive() && root->name() == "Blood") ++count;
        return count;
    }
};

TEST_F(CarHealthTest, BarIsHiddenAtStartAndFilledForABattle) {
    EXPECT_FALSE(bar->gameObject().activeSelf());
    world.garage->temporary_health = 20;
    world.garage->temporary_defense = 3;
    health->Max_Health_Guncelle();
    EXPECT_TRUE(bar->gameObject().activeSelf());
    // Record plus garage bonus: 100 + 20 = 120 health, and 5 + 3 = 8 defense below.
    EXPECT_FLOAT_EQ(health->Car_Health, 120.0f);
    EXPECT_FLOAT_EQ(health->Car_Defense, 8.0f);
    EXPECT_FLOAT_EQ(bar->maxValue, 120.0f);
    EXPECT_FLOAT_EQ(bar->value(), 120.0f);
    health->OffSlider();
    EXPECT_FALSE(bar->gameObject().activeSelf());
}

TEST_F(CarHealthTest, HitIsDividedByDefenseAndBleedsForHalfASecond) {
    health->Max_Health_Guncelle();
    world.car->transform().SetPosition({1, 0, 10});
    health->DamageTaken(50);
    // 50 damage / 5 defense = 10 lost, leaving 90 of 100.
    EXPECT_FLOAT_EQ(health->Car_Health, 90.0f);
    EXPECT_FLOAT_EQ(bar->value(), 90.0f);
    EXPECT_FALSE(world.arena->is_battle_end);
    ASSERT_EQ(BloodCopies(), 1);
    // 0.45 s and then 0.55 s in total bracket the half second.
    world.Run(0.45f, 0.01f);
    EXPECT_EQ(BloodCopies(), 1);
    world.Run(0.1f, 0.01f);
    EXPECT_EQ(BloodCopies(), 0);
}

TEST_F(CarHealthTest, LossIsReportedOnceAndLaterHitsOnlyLog) {
    health->Max_Health_Guncelle();
    health->DamageTaken(500);  // 100 health, defense 5: exactly 0 left is a loss
    EXPECT_FLOAT_EQ(health->Car_Health, 0.0f);
    EXPECT_TRUE(world.arena->is_battle_end);

    // Capturing starts after the losing hit, so the exact comparison below sees only lines from
    // the later one.
    engine::CaptureSink log;
    health->DamageTaken(50);
    EXPECT_FLOAT_EQ(health->Car_Health, 0.0f);
    // No frame has run since the first hit, so its copy has not yet expired.
    EXPECT_EQ(BloodCopies(), 1);  // only the first hit's
    EXPECT_EQ(log.lines(),
              (std::vector<engine::CaptureSink::Line>{
                  {engine::LogLevel::Info, "[CAR 1] : battle has ended, it doesn't take damage anymore."}}));
}

}  // namespace
}  // namespace game
