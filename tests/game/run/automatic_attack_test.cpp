// Tests of the car's weapon: target choice, volley timing and muzzle order, bullet counts, the
// shot sound, and firing only at revealed targets.
#include "game/run/automatic_attack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car_test_scene.h"

namespace game {
namespace {

// The record, the weapon and the templates are adjusted through `world` before BeginPlay, where a
// test needs other values from the first frame on.
class AutomaticAttackTest : public ::testing::Test {
protected:
    gametest::CarTestScene world;

    // A bullet seen for the first time: when, and from which muzzle.
    struct Shot {
        // Scene time after the frame in which the bullet appeared, so it is exact to one frame
        // step.
        float time;
        int muzzle;
    };

    // Runs frames and notes every new bullet (marked by renaming it).
    std::vector<Shot> RunAndCollectShots(float seconds, float dt) {
        std::vector<Shot> shots;
        for (float t = 0.0f; t < seconds; t += dt) {
            world.scene.Frame(dt);
            for (Bullet* bullet : world.Bullets()) {
                // A bullet lives about two seconds and is met again in many frames; the new name
                // keeps it from being counted twice.
                if (bullet->gameObject().name() == "seen") continue;
                bullet->gameObject().SetName("seen");
                // The muzzle is recognised by x alone, so the bullet must not have drifted
                // sideways before this first look.
                shots.push_back({world.scene.time().time(), MuzzleAt(bullet->transform().position().x)});
            }
        }
        return shots;
    }

    // Gives the index of the muzzle within 0.0001 of x, or -1 when none matches, which would show
    // up in a compared muzzle list.
    static int MuzzleAt(float x) {
        for (int i = 0; i < 3; ++i)
            if (std::fabs(gametest::CarTestScene::kMuzzleX[i] - x) < 1e-4f) return i;
        return -1;
    }
};

TEST_F(AutomaticAttackTest, NearestTargetIsStrictlyNearerAndIgnoresOtherTags) {
    world.scene.BeginPlay();
    // The distances are 10, 2, 3, 3 and 1. Those at 2 and 1 carry other tags and drop out; 3 beats
    // 10, and the second 3 is not strictly nearer than the first.
    world.AddZombie({0, 0, 10});
    auto& nearAppearing = world.AddZombie({0, 0, 2}, "will_be_Enemy");
    auto& tieFirst = world.AddZombie({3, 0, 0});
    world.AddZombie({-3, 0, 0});  // same distance, found later: the first stays
    world.AddZombie({0, 0, 1}, "dead");
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.attack->closestEnemy.Get(), &tieFirst.gameObject());
    EXPECT_NE(world.attack->closestEnemy.Get(), &nearAppearing.gameObject());
}

TEST_F(AutomaticAttackTest, SixBulletsLeaveMuzzlesInTurnAndTheNextVolleyFollowsTheDelay) {
    world.record->Bullet_Multiple = 6;
    world.record->Car_attack_Speed = 3;
    // A delay of zero lets the first volley go as soon as a target is found.
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    world.AddZombie({0, 0, 30});
    const float dt = 0.005f;
    // With a delay of 3 s, volleys start at about 0 s and 3 s, and a third would come at 6 s. 3.5
    // s therefore hold two volleys of six, twelve bullets.
    const std::vector<Shot> shots = RunAndCollectShots(3.5f, dt);
    ASSERT_EQ(shots.size(), 12u);
    std::vector<int> muzzles;
    for (const Shot& shot : shots) muzzles.push_back(shot.muzzle);
    EXPECT_EQ(muzzles, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
    // Six bullets have five gaps, so 0.1 s in total means 0.02 s between shots. The tolerance is
    // two frames.
    EXPECT_NEAR(shots[5].time - shots[0].time, 0.1f, 2 * dt);
    // The delay runs from the first bullet of one volley to the first of the next, not from the
    // last bullet.
    EXPECT_NEAR(shots[6].time - shots[0].time, 3.0f, 2 * dt);
}

struct BulletCountCase {
    float bulletMultiple;
    int expectedBullets;
};

class BulletCountTest : public AutomaticAttackTest, public ::testing::WithParamInterface<BulletCountCase> {};

TEST_P(BulletCountTest, FractionalCountsRoundUp) {
    world.record->Bullet_Multiple = GetParam().bulletMultiple;
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    world.AddZombie({0, 0, 30});
    // Half a second has to cover the whole volley and stay below the weapon's delay, or a second
    // volley would be counted too. A count of 2.5 gives three bullets, 0.2 gives one and 0 gives
    // none.
    EXPECT_EQ(RunAndCollectShots(0.5f, 0.01f).size(), static_cast<std::size_t>(GetParam().expectedBullets));
}

INSTANTIATE_TEST_SUITE_P(Counts, BulletCountTest,
                         ::testing::Values(BulletCountCase{1, 1}, BulletCountCase{2.5f, 3},
                                           BulletCountCase{0.2f, 1}, BulletCountCase{3, 3},
                                           BulletCountCase{0, 0}));

TEST_F(AutomaticAttackTest, EmptyRoadFiresNothingThenFiresInTheFirstFrameThatFindsATarget) {
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    world.AddZombie({0, 0, 5}, "will_be_Enemy");
    world.Run(1.0f);
    EXPECT_TRUE(world.Bullets().empty());
    // Without a target the countdown runs on below zero, to about -1 after one second. That is why
    // the weapon is ready the moment a target appears.
    EXPECT_LT(world.attack->DelayTime, -0.9f);

    world.AddZombie({0, 0, 8});
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.Bullets().size(), 1u);
    // The delay is set to the full attack speed, not added to the negative rest; adding would
    // leave about one second less.
    EXPECT_FLOAT_EQ(world.attack->DelayTime, world.record->Car_attack_Speed);
}

TEST_F(AutomaticAttackTest, OneShotSoundPerVolleyAndNoneWithoutTarget) {
    world.record->Bullet_Multiple = 6;
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    world.Run(0.5f);
    EXPECT_EQ(world.ShotSounds(), 0);
    world.AddZombie({0, 0, 30});
    world.Run(3.2f);  // two volleys, twelve bullets
    // The sound belongs to the volley: twelve bullets, two sounds.
    EXPECT_EQ(world.ShotSounds(), 2);
}

TEST_F(AutomaticAttackTest, BulletsCarryDamageAndTargetAndEndAfterTwoSeconds) {
    world.record->Damage = 13;
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    world.scene.Frame(0.0f);  // the garage starts with no bonus; the equipped car's comes after
    world.garage->temporary_attack = 2;
    auto& zombie = world.AddZombie({0, 0, 30});
    world.scene.Frame(0.01f);
    ASSERT_EQ(world.Bullets().size(), 1u);
    Bullet* bullet = world.Bullets()[0];
    EXPECT_TRUE(bullet->aktif);
    // The record's 13 plus the garage's bonus of 2.
    EXPECT_FLOAT_EQ(bullet->Damage, 15.0f);
    EXPECT_EQ(bullet->closestEnemy.Get(), &zombie.gameObject());
    // Fired at about 0.01 s, the bullet is still there at 1.96 s and gone by 2.06 s, which
    // brackets its two-second life.
    world.Run(1.95f, 0.01f);
    EXPECT_EQ(world.Bullets().size(), 1u);
    world.Run(0.1f, 0.01f);
    EXPECT_TRUE(world.Bullets().empty());
}

TEST_F(AutomaticAttackTest, VolleyFliesToTheZombieAndEveryBulletHitsOnce) {
    world.record->Damage = 10;
    world.record->Bullet_Multiple = 3;
    // Changed on the template before the first shot, so each bullet copied from it gets these
    // values. A Distance of 0 lets it fly right up to the target instead of stopping short.
    world.bulletTemplate->GetComponent<Bullet>()->MoveSpeed = 40;
    world.bulletTemplate->GetComponent<Bullet>()->Distance = 0;
    world.attack->DelayTime = 0;
    world.scene.BeginPlay();
    auto& zombie = world.AddZombie({0, 1, 12});
    world.Run(1.0f);
    EXPECT_TRUE(world.Bullets().empty());
    // Three hits of 10 take 1000 down to 970. A bullet that hit again while still touching the
    // zombie would push the value lower.
    EXPECT_FLOAT_EQ(zombie.Health, 1000.0f - 3 * 10.0f);
}

TEST_F(AutomaticAttackTest, StoppedWeaponNeitherCountsDownNorFires) {
    world.attack->DelayTime = 0.5f;
    world.scene.BeginPlay();
    world.AddZombie({0, 0, 30});
    world.attack->StopEverything();
    world.Run(1.0f);
    EXPECT_TRUE(world.Bullets().empty());
    // The remaining delay is frozen, not reset. After the restart 0.6 s are enough to use up the
    // 0.5 s and fire once.
    EXPECT_FLOAT_EQ(world.attack->DelayTime, 0.5f);
    world.attack->StartEverything();
    world.Run(0.6f);
    EXPECT_EQ(world.Bullets().size(), 1u);
}

}  // namespace
}  // namespace game
