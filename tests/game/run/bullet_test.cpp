// Tests of a bullet's flight: the speed ramp, stand-off and re-targeting, removal with its
// target, the half-second check, and hits only on revealed targets.
#include "game/run/bullet.h"

#include <gtest/gtest.h>

#include "car_test_scene.h"

namespace game {
namespace {

class BulletTest : public ::testing::Test {
protected:
    gametest::CarTestScene world;

    void SetUp() override {
        world.scene.BeginPlay();
        // Otherwise the weapon would fire at the same zombies, adding bullets and damage that the
        // tests do not expect. It follows BeginPlay, as in the weapon's own stop test.
        world.attack->StopEverything();  // the car's own weapon stays silent
    }

    // A live bullet at `position` aimed at `target`.
    Bullet& Fire(engine::Vec3 position, engine::GameObject& target, float moveSpeed = 0.0f) {
        // Sets up by hand what a fired bullet carries, before any frame runs. With the default
        // speed of 0 the bullet stays where it is put, so a test moves it only by asking for a
        // speed.
        engine::GameObject& copy =
            world.scene.Instantiate(*world.bulletTemplate, position, engine::Quat{1, 0, 0, 0});
        auto* bullet = copy.GetComponent<Bullet>();
        bullet->MoveSpeed = moveSpeed;
        bullet->aktif = true;
        bullet->closestEnemy = &target;
        bullet->Damage = 40;
        return *bullet;
    }
};

struct RampCase {
    int frames;  // of 1/64 s each
    float expectedSpeed;
};

class BulletRampTest : public BulletTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(BulletRampTest, SpeedRisesLinearlyOverAQuarterSecond) {
    auto& zombie = world.AddZombie({0, 0, 100});
    Bullet& bullet = Fire({0, 0, 0}, zombie.gameObject(), 8.0f);
    // 1/64 is exact in binary, so the summed time has no rounding error and the ramp reaches the
    // expected speeds precisely.
    const float dt = 1.0f / 64.0f;
    float expectedZ = 0.0f;
    for (int i = 0; i < GetParam().frames; ++i) {
        world.scene.Frame(dt);
        // The frame's movement uses the speed reached in that same frame. In the first one the
        // ramp is at 1/16, so the speed is 0.5 and the bullet moves 0.5/64.
        expectedZ += bullet.currentSpeed() * dt;
    }
    // Twelve frames are 0.1875 s, three quarters of the ramp, which gives 6 of 8. From 16 frames
    // on the speed stays at 8.
    EXPECT_FLOAT_EQ(bullet.currentSpeed(), GetParam().expectedSpeed);
    EXPECT_NEAR(bullet.transform().position().z, expectedZ, 1e-4f);
}

// 0.125 s is half the ramp: half of MoveSpeed.
INSTANTIATE_TEST_SUITE_P(Ramp, BulletRampTest,
                         ::testing::Values(RampCase{1, 0.5f}, RampCase{8, 4.0f}, RampCase{12, 6.0f},
                                           RampCase{16, 8.0f}, RampCase{30, 8.0f}));

TEST_F(BulletTest, StopsWithinDistanceAndTurnsToTheNearestOtherTargetWhenItsOwnDies) {
    auto& first = world.AddZombie({0, 0, 10});
    auto& second = world.AddZombie({0, 0, 20});
    Bullet& bullet = Fire({0, 0, 0}, first.gameObject(), 60.0f);
    // With the ramp, a speed of 60 carries the bullet about five units at most in 0.2 s, so the
    // target at 10 has not been reached.
    world.Run(0.2f);
    ASSERT_EQ(bullet.closestEnemy.Get(), &first.gameObject());
    const float z = bullet.transform().position().z;

    first.Health = 0;  // dying: the bullet holds still and re-targets
    first.gameObject().SetTag("dead");
    // This frame is spent on turning to the second zombie: the target changes while z stays.
    // Movement resumes in the next frame.
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(bullet.closestEnemy.Get(), &second.gameObject());
    EXPECT_FLOAT_EQ(bullet.transform().position().z, z);
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_GT(bullet.transform().position().z, z);
}

TEST_F(BulletTest, WithNoOtherTargetWaitsAndIsRemovedWithItsTarget) {
    auto& only = world.AddZombie({0, 0, 10});
    Bullet& bullet = Fire({0, 0, 0}, only.gameObject(), 10.0f);
    // `bullet` dangles once the object is removed, so the final check goes through a Ref, which
    // turns false instead.
    engine::Ref<engine::GameObject> bulletObject = &bullet.gameObject();
    only.Health = 0;
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(bullet.closestEnemy.Get(), &only.gameObject());  // nothing else to turn to
    EXPECT_FLOAT_EQ(bullet.transform().position().z, 0.0f);
    // A dying target lets the bullet wait; a destroyed one takes the bullet with it by the next
    // frame.
    world.scene.Destroy(only.gameObject());
    world.scene.Frame(1.0f / 60.0f);
    EXPECT_FALSE(bulletObject);
}

TEST_F(BulletTest, CheckAfterHalfASecondRemovesABulletWhoseTargetIsDying) {
    auto& target = world.AddZombie({0, 0, 50});
    Bullet& kept = Fire({0, 0, 0}, target.gameObject());
    // The check starts with this call, as Fire does not make it. Both bullets have speed 0, so
    // neither can vanish by hitting something first.
    kept.Kontrol();
    engine::Ref<engine::GameObject> keptObject = &kept.gameObject();
    auto& dying = world.AddZombie({5, 0, 50});
    Bullet& dropped = Fire({5, 0, 0}, dying.gameObject());
    dropped.Kontrol();
    engine::Ref<engine::GameObject> droppedObject = &dropped.gameObject();
    world.Run(0.3f);
    // The tag changes at 0.3 s, the bullet is still there at 0.45 s and gone at 0.55 s. So it is
    // the check at half a second that removes it, not the change of tag.
    dying.gameObject().SetTag("dead");
    world.Run(0.15f);
    EXPECT_TRUE(droppedObject);  // not yet checked
    world.Run(0.1f);
    EXPECT_FALSE(droppedObject);
    EXPECT_TRUE(keptObject);
}

struct HitCase {
    const char* tag;
    bool hits;
};

class BulletHitTest : public BulletTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BulletHitTest, OnlyRevealedTargetsAreHit) {
    auto& target = world.AddZombie({0, 0, 30});
    // Placed right on the bullet, which does not move, so the contact comes from the overlap. The
    // zombie it is aimed at stands 30 units away.
    auto& passed = world.AddZombie({0, 0, 0}, GetParam().tag, 1000.0f);
    Bullet& bullet = Fire({0, 0, 0}, target.gameObject());
    engine::Ref<engine::GameObject> bulletObject = &bullet.gameObject();
    world.Run(0.05f);  // a few physics steps
    EXPECT_EQ(static_cast<bool>(bulletObject), !GetParam().hits);
    // One hit of 40 leaves 960. The damage goes to the zombie touched, and the one aimed at keeps
    // its full health.
    EXPECT_FLOAT_EQ(passed.Health, GetParam().hits ? 960.0f : 1000.0f);
    EXPECT_FLOAT_EQ(target.Health, 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(Tags, BulletHitTest,
                         ::testing::Values(HitCase{"Enemy", true}, HitCase{"will_be_Enemy", false},
                                           HitCase{"dead", false}, HitCase{"zombitakip", false}),
                         [](const auto& info) {
                             // GoogleTest advises against underscores in test names, so
                             // "will_be_Enemy" becomes "willbeEnemy".
                             std::string name = info.param.tag;
                             std::erase(name, '_');
                             return name;
                         });

}  // namespace
}  // namespace game
