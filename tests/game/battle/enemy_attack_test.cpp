// EnemyAttack: volleys from the muzzles in turn, the bullet count, the damage, no target.
#include "game/battle/enemy_attack.h"

#include <gtest/gtest.h>

#include "engine/scene.h"
#include "game/battle/enemy_bullet.h"

namespace {

// Three different x positions, so that a bullet's x tells which muzzle it left: index 0 is -1,
// index 1 is 0, index 2 is 1.
constexpr float kMuzzleX[3] = {-1.0f, 0.0f, 1.0f};

// An enemy car at the origin with three muzzles and a bullet template, with or without a target.
// Tests set the weapon's numbers after construction and then step frames.
struct AttackScene {
    engine::Scene scene;
    game::EnemyAttack* weapon = nullptr;

    explicit AttackScene(bool withTarget) {
        engine::GameObject& car = scene.CreateGameObject("EnemyCar");
        weapon = &car.AddComponent<game::EnemyAttack>();
        for (float x : kMuzzleX) {
            engine::GameObject& muzzle = scene.CreateGameObject("Muzzle", &car);
            muzzle.transform().SetLocalPosition({x, 1.0f, 0.0f});
            weapon->mermispawn.emplace_back(&muzzle);
        }
        // The template carries the "shot" tag so its copies can be found by it. The template
        // itself must not turn up in that search: the zero-bullet case expects an empty list.
        engine::GameObject& bullet = scene.CreateTemplate("EnemyBullet");
        bullet.SetTag("shot");
        bullet.AddComponent<game::EnemyBullet>();  // speed 0: bullets stay where they left
        weapon->mermi = &bullet;
        if (withTarget) {
            engine::GameObject& target = scene.CreateGameObject("Player");
            target.SetTag("araba");
            target.transform().SetPosition({0.0f, 0.0f, 30.0f});
        }
        scene.BeginPlay();
    }

    // Keeps the order in which the scene returns the objects; the volley test compares the list in
    // order and so relies on that being firing order.
    std::vector<float> ShotXs() const {
        std::vector<float> xs;
        for (engine::GameObject* shot : scene.FindGameObjectsWithTag("shot"))
            xs.push_back(shot->transform().position().x);
        return xs;
    }
};

struct VolleyCase {
    float bullets;
    std::vector<float> xs;  // muzzles used, in order
};

class EnemyVolleyTest : public ::testing::TestWithParam<VolleyCase> {};

// The first bullet leaves muzzle 1, then 2, then 0, and a fourth starts again at 1, hence x = 0,
// 1, -1, 0.
TEST_P(EnemyVolleyTest, BulletsFromMuzzlesOneTwoZero) {
    AttackScene s(true);
    s.weapon->bullet_multiple = GetParam().bullets;
    s.weapon->attack_speed = 10.0f;
    s.weapon->DelayTime = 0.0f;
    // With 3, 1 and 2 the order of the sum shows: adding car_level before doubling gives 8, after
    // doubling it would give 7.
    s.weapon->attack = 3.0f;
    s.weapon->car_level = 1.0f;
    s.weapon->damage_2x = 2.0f;
    s.scene.Frame(0.01f);
    EXPECT_FLOAT_EQ(s.weapon->DelayTime, 10.0f);
    // Another 0.2 seconds lets the rest of the volley leave, yet is far short of the 10 second
    // reload, so no second volley mixes in.
    for (int i = 0; i < 10; ++i) s.scene.Frame(0.02f);
    EXPECT_EQ(s.ShotXs(), GetParam().xs);
    for (engine::GameObject* shot : s.scene.FindGameObjectsWithTag("shot")) {
        auto* bullet = shot->GetComponent<game::EnemyBullet>();
        EXPECT_TRUE(bullet->aktif);
        EXPECT_FLOAT_EQ(bullet->Damage, 8.0f);  // (3 + 1) x 2
        EXPECT_EQ(bullet->closestEnemy.Get(), s.scene.FindWithTag("araba"));
    }
}

// A fractional count rounds up, so 2.5 fires three bullets just as 3 does.
INSTANTIATE_TEST_SUITE_P(Counts, EnemyVolleyTest,
                         ::testing::Values(VolleyCase{3.0f, {0.0f, 1.0f, -1.0f}},
                                           VolleyCase{2.5f, {0.0f, 1.0f, -1.0f}},
                                           VolleyCase{4.0f, {0.0f, 1.0f, -1.0f, 0.0f}},
                                           VolleyCase{0.0f, {}}));

// The countdown goes on without a target: 0.1 less 20 frames of 0.05 leaves about -0.9, so it is
// neither stopped at zero nor reset by a volley that never left.
TEST(EnemyAttackTest, NoTargetNoVolley) {
    AttackScene s(false);
    s.weapon->bullet_multiple = 3.0f;
    s.weapon->DelayTime = 0.1f;
    for (int i = 0; i < 20; ++i) s.scene.Frame(0.05f);
    EXPECT_TRUE(s.ShotXs().empty());
    EXPECT_LT(s.weapon->DelayTime, -0.8f);
}

TEST(EnemyAttackTest, ZeroSpeedFiresEveryFrame) {
    AttackScene s(true);
    s.weapon->bullet_multiple = 1.0f;
    s.weapon->attack_speed = 0.0f;
    s.weapon->DelayTime = 0.0f;
    for (int i = 0; i < 5; ++i) s.scene.Frame(0.05f);
    EXPECT_EQ(s.ShotXs().size(), 5u);
}

TEST(EnemyAttackTest, BulletsGoAfterTwoSeconds) {
    AttackScene s(true);
    s.weapon->bullet_multiple = 1.0f;
    // A long reload keeps a second volley from hiding the removal of the first bullet.
    s.weapon->attack_speed = 100.0f;
    s.weapon->DelayTime = 0.0f;
    s.scene.Frame(0.05f);
    ASSERT_EQ(s.ShotXs().size(), 1u);
    // 41 frames of 0.05 make 2.05 seconds, just past the bullet's lifetime.
    for (int i = 0; i < 41; ++i) s.scene.Frame(0.05f);
    EXPECT_TRUE(s.ShotXs().empty());
}

}  // namespace
