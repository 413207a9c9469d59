// Tests of the shield: revealed zombies are shoved sideways with a flash; others pass.
#include "game/run/kalkan.h"

#include <gtest/gtest.h>

#include "car_test_scene.h"

namespace game {
namespace {

// Puts one zombie inside a shield's trigger sphere and checks that its tag decides the outcome.
// Only "Enemy" is pushed along x and leaves a flash at the shield; the other two tags must cause
// neither. Each case builds its own scene, runs two short frames for the contact, then runs on
// until the flash has gone.
struct ShieldCase {
    const char* tag;
    bool shoved;
};

class KalkanTest : public ::testing::TestWithParam<ShieldCase> {};

TEST_P(KalkanTest, ShovesOnlyRevealedZombies) {
    gametest::CarTestScene world;
    engine::GameObject& shieldObject = world.scene.CreateGameObject("Shield");
    shieldObject.transform().SetPosition({0, 0, 3});
    auto& shield = shieldObject.AddComponent<kalkan>();
    shield.kalkanprefab = &world.scene.CreateTemplate("Flash");
    auto& volume = shieldObject.AddComponent<engine::SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 2.0f;
    world.scene.BeginPlay();
    world.attack->StopEverything();

    // One unit from the shield's centre at z = 3, well inside the radius of 2. Starting at x = 0
    // makes the final x equal to the shove.
    auto& zombie = world.AddZombie({0, 0, 4}, GetParam().tag);
    world.scene.Frame(0.02f);
    world.scene.Frame(0.02f);
    // One physics step of 0.02 s: 100 × 0.02 = 2 units along +x, once.
    EXPECT_FLOAT_EQ(zombie.transform().position().x, GetParam().shoved ? 2.0f : 0.0f);
    // The shove is purely sideways, so z must not change for any tag.
    EXPECT_FLOAT_EQ(zombie.transform().position().z, 4.0f);
    int flashes = 0;
    for (engine::GameObject* root : world.scene.roots())
        if (root->alive() && root->name() == "Flash") {
            ++flashes;
            EXPECT_EQ(root->transform().position(), shieldObject.transform().position());
        }
    EXPECT_EQ(flashes, GetParam().shoved ? 1 : 0);
    // Long enough for the flash to expire; the check below then holds for all three tags.
    world.Run(1.1f, 0.02f);
    for (engine::GameObject* root : world.scene.roots())
        EXPECT_FALSE(root->alive() && root->name() == "Flash");
}

INSTANTIATE_TEST_SUITE_P(Tags, KalkanTest,
                         ::testing::Values(ShieldCase{"Enemy", true}, ShieldCase{"will_be_Enemy", false},
                                           ShieldCase{"dead", false}),
                         [](const auto& info) {
                             std::string name = info.param.tag;
                             // googletest advises against underscores in test names, so
                             // "will_be_Enemy" becomes "willbeEnemy".
                             std::erase(name, '_');
                             return name;
                         });

}  // namespace
}  // namespace game
