// EnemyBullet: damage on contact with the player's car only, homing, a lost target.
#include "game/battle/enemy_bullet.h"

#include <gtest/gtest.h>

#include "engine/collider.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "game/run/car_health.h"

namespace {

// A target with health and one live bullet aimed at it from the origin. The tag, the target's
// place and the speed vary between tests.
struct BulletScene {
    engine::Scene scene;
    engine::GameObject* target = nullptr;
    game::CarHealth* health = nullptr;
    game::EnemyBullet* bullet = nullptr;

    BulletScene(std::string_view targetTag, engine::Vec3 targetAt, float speed) {
        target = &scene.CreateGameObject("Target");
        target->SetTag(targetTag);
        target->transform().SetPosition(targetAt);
        target->AddComponent<engine::SphereCollider>().radius = 1.0f;
        health = &target->AddComponent<game::CarHealth>();
        engine::GameObject& shot = scene.CreateGameObject("Shot");
        bullet = &shot.AddComponent<game::EnemyBullet>();
        bullet->MoveSpeed = speed;
        bullet->Distance = 0.1f;
        bullet->Damage = 30.0f;
        bullet->aktif = true;
        bullet->closestEnemy = target;
        // With radius 0.3 against the target's 1.0, the two overlap once their centres are within
        // 1.3 of each other.
        auto& volume = shot.AddComponent<engine::SphereCollider>();
        volume.radius = 0.3f;
        volume.isTrigger = true;
        shot.AddComponent<engine::Rigidbody>().isKinematic = true;
        scene.BeginPlay();
        // Set after BeginPlay, so these numbers hold whatever the components do at their start.
        health->Car_Health = 100.0f;
        health->Car_Defense = 3.0f;
    }
};

struct ContactCase {
    const char* tag;
    float healthAfter;
    bool bulletRemoved;
};

class EnemyBulletContactTest : public ::testing::TestWithParam<ContactCase> {};

// At speed 20 a frame of 0.05 covers 1 unit, so a target 5 away is reached well within ten frames.
// Damage is divided by defense: 30 / 3 takes 10 from 100 and leaves 90. With the "Enemy" tag,
// health stays at 100 and the bullet survives the contact.
TEST_P(EnemyBulletContactTest, OnlyThePlayersCarIsHurt) {
    BulletScene s(GetParam().tag, {0.0f, 0.0f, 5.0f}, 20.0f);
    // The Ref turns empty when the bullet is destroyed; the raw pointer in the scene struct would
    // dangle and could not be tested.
    engine::Ref<game::EnemyBullet> shot = s.bullet;
    for (int i = 0; i < 10; ++i) s.scene.Frame(0.05f);
    EXPECT_FLOAT_EQ(s.health->Car_Health, GetParam().healthAfter);
    EXPECT_EQ(!shot, GetParam().bulletRemoved);
}

INSTANTIATE_TEST_SUITE_P(Tags, EnemyBulletContactTest,
                         ::testing::Values(ContactCase{"araba", 90.0f, true},
                                           ContactCase{"Enemy", 100.0f, false}));

TEST(EnemyBulletTest, MovesTowardsItsTarget) {
    BulletScene s("araba", {0.0f, 0.0f, 50.0f}, 10.0f);
    s.scene.Frame(0.1f);
    EXPECT_NEAR(s.bullet->transform().position().z, 1.0f, 1e-4f);
}

TEST(EnemyBulletTest, LostTargetRemovesTheBullet) {
    BulletScene s("araba", {0.0f, 0.0f, 50.0f}, 10.0f);
    engine::Ref<game::EnemyBullet> shot = s.bullet;
    // The bullet still has far to go, so its removal on the next frame comes from the lost target
    // and not from a contact.
    s.scene.Destroy(*s.target);
    s.scene.Frame(0.05f);
    EXPECT_FALSE(shot);
}

TEST(EnemyBulletTest, CheckRemovesABulletAimedAtSomethingElse) {
    // Speed 0 keeps the bullet away from the target, leaving Kontrol as the cause of the removal.
    BulletScene s("Enemy", {0.0f, 0.0f, 50.0f}, 0.0f);
    engine::Ref<game::EnemyBullet> shot = s.bullet;
    s.bullet->Kontrol();
    // Removal is delayed: the bullet is still there after 9 frames (0.45 s) and gone after 12 (0.6
    // s).
    for (int i = 0; i < 9; ++i) s.scene.Frame(0.05f);
    EXPECT_TRUE(shot);
    for (int i = 0; i < 3; ++i) s.scene.Frame(0.05f);
    EXPECT_FALSE(shot);
}

}  // namespace
