// Tests of ZombieFollow: appearing behind the portal in both modes, the chase, the contact with
// the car and the 20-second lifetime.
#include "game/run/zombie_follow.h"

#include <gtest/gtest.h>

#include <string>

#include "zombie_test_scene.h"

namespace game {
namespace {

using testing::ZombieSpec;
using testing::ZombieWorld;

// ---- appearing

struct AppearCase {
    const char* what;
    bool isCar;
    // The portal check looks a quarter second before and after this moment. It must be at least
    // 1.5, because the test has already used 1.25 s when it subtracts that and the margin.
    float portalGoneAfter;  // seconds after waking
};

class ZombieAppearTest : public ::testing::TestWithParam<AppearCase> {};

TEST_P(ZombieAppearTest, BecomesATargetOneSecondAfterWaking) {
    const AppearCase& c = GetParam();
    ZombieWorld world;
    const auto made = world.BuildZombieTemplate({.health = 80.0f, .isCar = c.isCar});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made);
    // A zombie has a single mesh to reveal, while a car has two, which both need to be active to
    // count as shown.
    auto meshesShown = [&] {
        if (!c.isCar) return zombie.Zombie_Mesh->activeSelf();
        return zombie.Car_Mesh->activeSelf() && zombie.Hat_Mesh->activeSelf();
    };

    // Until the tag becomes "Enemy", a bullet that looks for that tag passes the zombie by.
    EXPECT_EQ(zombie.gameObject().tag(), "will_be_Enemy");
    EXPECT_FALSE(meshesShown());
    EXPECT_FALSE(zombie.canvas->enabled());
    EXPECT_FALSE(zombie.Coin_Notification->activeSelf());
    EXPECT_FLOAT_EQ(zombie.First_health, 80.0f);
    EXPECT_FLOAT_EQ(zombie.healthbar->maxValue, 80.0f);

    // The checks at 0.75 s and 1.25 s lie on either side of the one second of appearing.
    world.Run(0.75f);
    EXPECT_EQ(zombie.gameObject().tag(), "will_be_Enemy");
    world.Run(0.5f);
    EXPECT_EQ(zombie.gameObject().tag(), "Enemy");
    EXPECT_TRUE(meshesShown());
    EXPECT_TRUE(zombie.canvas->enabled());

    // For the zombie this runs 2.5 - 1.25 - 0.25 = 1 s, to 2.25 s after waking, and the next half
    // second ends at 2.75 s. For the car it runs 0 s, so the portal is checked at 1.25 s and again
    // at 1.75 s.
    world.Run(c.portalGoneAfter - 1.25f - 0.25f);
    EXPECT_TRUE(zombie.portal);
    world.Run(0.5f);
    EXPECT_FALSE(zombie.portal);
}

INSTANTIATE_TEST_SUITE_P(Modes, ZombieAppearTest,
                         ::testing::Values(AppearCase{"zombie", false, 2.5f}, AppearCase{"car", true, 1.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ZombieAppearTest, CarShowsItsOpponentsNameOnlyWhenLongerThanThreeCharacters) {
    ZombieWorld world;
    const auto made = world.BuildZombieTemplate({.isCar = true});
    world.scene.BeginPlay();
    ZombieFollow& shortName = world.Spawn(made);
    shortName.car_name = "Ali";
    // Setting car_name alone does not change the label; this call copies it over if it is long
    // enough.
    shortName.Guncelle();
    EXPECT_EQ(shortName.name_text->text, "");
    ZombieFollow& turkishName = world.Spawn(made);
    // Three characters but four bytes in UTF-8, so a length counted in bytes would wrongly show
    // it. "Gülşen" has six characters and passes.
    turkishName.car_name = "Gül";
    turkishName.Guncelle();
    EXPECT_EQ(turkishName.name_text->text, "");
    turkishName.car_name = "Gülşen";
    turkishName.Guncelle();
    EXPECT_EQ(turkishName.name_text->text, "Gülşen");
}

// ---- chase

TEST(ZombieChaseTest, WalksAtTheCarAndFacesIt) {
    ZombieWorld world;
    world.BuildCar({0.0f, 0.0f, 0.0f}, 0.1f);
    engine::GameObject& scenePortal = world.scene.CreateGameObject("Portal");
    scenePortal.SetTag("portal");
    scenePortal.transform().SetPosition({0.0f, 0.0f, 30.0f});
    // Without a portal of its own, the zombie takes the scene object tagged "portal", so that
    // object must exist before the spawn.
    const auto made = world.BuildZombieTemplate({.moveSpeed = 2.0f, .withPortal = false});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made, {0.0f, 0.0f, 20.0f});

    world.Run(1.0f);

    const engine::Vec3 at = zombie.transform().position();
    // From z 20 at 2 units per second for 1 s. The zombie walks from the start, even while it is
    // still appearing.
    EXPECT_NEAR(at.z, 18.0f, 1e-4f);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    // The car lies towards lower z, so facing it means a forward z of -1.
    EXPECT_NEAR(zombie.transform().forward().z, -1.0f, 1e-4f);
    // The scene's portal was taken as this zombie's and drifts 1 unit per second along +z.
    EXPECT_EQ(zombie.portal.Get(), &scenePortal);
    EXPECT_NEAR(scenePortal.transform().position().z, 31.0f, 1e-4f);
}

TEST(ZombieChaseTest, ADeadZombieStopsWalking) {
    ZombieWorld world;
    world.BuildCar({0.0f, 0.0f, 0.0f}, 0.1f);
    const auto made = world.BuildZombieTemplate({.moveSpeed = 2.0f});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made, {0.0f, 0.0f, 20.0f});
    // By now the zombie has walked about 2.5 units, so it is killed in mid-chase and not at rest.
    world.Run(1.25f);
    zombie.DamageTaken(zombie.Health);
    // Read after the kill. A zombie still walking would move another 2 * 0.5 = 1 unit in the time
    // that follows.
    const float z = zombie.transform().position().z;
    world.Run(0.5f);
    EXPECT_FLOAT_EQ(zombie.transform().position().z, z);
}

// The zombie's own portal is a child: each frame it is carried along by the zombie's move and
// turn, then drifts 1 unit per second along world +z, whatever the zombie's scale or parent.
struct PortalCase {
    const char* what;
    // Uneven scales show whether the drift is wrongly stretched by the zombie's scale: it stays
    // one world unit per second.
    engine::Vec3 zombieScale;
    bool underTurnedParent;
};

class ZombiePortalTest : public ::testing::TestWithParam<PortalCase> {};

TEST_P(ZombiePortalTest, OwnPortalIsCarriedThenDriftsAlongWorldZ) {
    const PortalCase& c = GetParam();
    ZombieWorld world;
    world.BuildCar({0.0f, 0.0f, 0.0f}, 0.1f);
    const auto made = world.BuildZombieTemplate({.moveSpeed = 2.0f});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made, {3.0f, 1.0f, 20.0f});
    // The expected place is worked out from the zombie's own transform on each frame, so it holds
    // wherever the new parent puts the zombie.
    if (c.underTurnedParent) {
        engine::GameObject& holder = world.scene.CreateGameObject("Holder");
        holder.transform().SetEulerAngles({0.0f, 40.0f, 0.0f});
        zombie.transform().SetParent(&holder.transform());
    }
    zombie.transform().SetLocalScale(c.zombieScale);
    engine::Transform& portal = zombie.portal->transform();
    // Off the zombie's centre on all three axes, so that its turn and scale move the portal. Under
    // the scale (2, 0.5, 3) the offset becomes (1, 0.5, 6) before turning.
    portal.SetLocalPosition({0.5f, 1.0f, 2.0f});

    constexpr float kDt = 0.1f;
    for (int frame = 0; frame < 5; ++frame) {
        // Read before the frame, because the drift changes the local position each time; the value
        // from an earlier frame would be out of date.
        const engine::Vec3 local = portal.localPosition();
        world.scene.Frame(kDt);
        ASSERT_TRUE(zombie.portal) << "frame " << frame;
        // The order matters: the old local offset is carried through the zombie's pose after its
        // move and turn, and the drift of 0.1 along world z is added last.
        const engine::Vec3 expected =
            zombie.transform().TransformPoint(local) + engine::Vec3{0.0f, 0.0f, kDt};
        const engine::Vec3 at = portal.position();
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, ZombiePortalTest,
                         ::testing::Values(PortalCase{"root", {1.0f, 1.0f, 1.0f}, false},
                                           PortalCase{"scaledRoot", {2.0f, 0.5f, 3.0f}, false},
                                           PortalCase{"child", {1.5f, 1.5f, 1.5f}, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A zombie that reaches the chased point in one step faces it the way a look from its new place
// does (no turn when standing on it), not along the step it took.
TEST(ZombieChaseTest, AStepOntoTheCarDoesNotTurnTheZombie) {
    ZombieWorld world;
    world.BuildCar({0.0f, 0.0f, 0.0f}, 0.1f);
    const auto made = world.BuildZombieTemplate({.moveSpeed = 4.0f});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made, {0.0f, 0.0f, 1.0f});
    // One step covers 4 * 0.25 = 1 unit, exactly the distance to the car.
    world.scene.Frame(0.25f);
    EXPECT_NEAR(zombie.transform().position().z, 0.0f, 1e-5f);
    // Forward z stays at +1, as at the spawn. Turning along the step, which went towards lower z,
    // would have given -1.
    EXPECT_NEAR(zombie.transform().forward().z, 1.0f, 1e-5f);
}

// ---- contact and lifetime

TEST(ZombieContactTest, ReachingTheCarRemovesWithoutPayingOrCounting) {
    ZombieWorld world;
    world.BuildCar({0.0f, 0.0f, 0.0f}, 1.0f);
    const auto made = world.BuildZombieTemplate({.moveSpeed = 4.0f});
    world.scene.BeginPlay();
    ZombieFollow& zombie = world.Spawn(made, {0.0f, 0.0f, 6.0f});
    engine::Ref<engine::GameObject> body = &zombie.gameObject();

    // At 4 units per second the zombie is near z 3 after 0.75 s, still short of the car. The car's
    // centre is reached at 6 / 4 = 1.5 s, inside the next second.
    world.Run(0.75f);
    ASSERT_TRUE(body);
    world.Run(1.0f);

    EXPECT_FALSE(body);
    // The record and the missing death effect tell this removal apart from a kill, which would
    // pay, count and leave a "dead_fx" object.
    EXPECT_FLOAT_EQ(world.record().Coin, 0.0f);
    EXPECT_FLOAT_EQ(world.record().character_score, 0.0f);
    EXPECT_FLOAT_EQ(world.record().mission_defeat_enemies_current, 0.0f);
    EXPECT_TRUE(world.scene.FindGameObjectsWithTag("dead_fx").empty());
}

struct LifetimeCase {
    const char* what;
    bool isCar;
    float checkAt;
    bool expectAlive;
};

class ZombieLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(ZombieLifetimeTest, ZombiesLiveTwentySecondsCarsStay) {
    const LifetimeCase& c = GetParam();
    ZombieWorld world;
    const auto made = world.BuildZombieTemplate({.isCar = c.isCar});
    world.scene.BeginPlay();
    // No car is built here, so a collision cannot remove the body before its lifetime ends. The
    // zombie's reference is not kept, since it may be gone when the check comes.
    engine::Ref<engine::GameObject> body = &world.Spawn(made).gameObject();
    world.Run(c.checkAt);
    EXPECT_EQ(static_cast<bool>(body), c.expectAlive);
}

// The two zombie rows lie a quarter second on either side of 20 s; the car is checked at twice
// that age.
INSTANTIATE_TEST_SUITE_P(Modes, ZombieLifetimeTest,
                         ::testing::Values(LifetimeCase{"zombie_before", false, 19.75f, true},
                                           LifetimeCase{"zombie_after", false, 20.25f, false},
                                           LifetimeCase{"car_long_after", true, 40.0f, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace game
