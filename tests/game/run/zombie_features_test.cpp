// Tests of ZombieFeatures: the tap panel shows once, above the zombie, with its texts filled.
#include "game/run/zombie_features.h"

#include <gtest/gtest.h>

#include "zombie_test_scene.h"

namespace game {
namespace {

using testing::ZombieWorld;

// Tapping a zombie hangs a panel named "ZombieInfo" on it as a direct child, and the tests follow
// the panel by counting such children. Objects that are no longer alive are skipped, so a panel
// already destroyed does not count even if it is still listed.
std::size_t PanelCount(const engine::GameObject& zombie) {
    std::size_t count = 0;
    for (const engine::Transform* child : zombie.transform().children())
        if (child->gameObject().alive() && child->gameObject().name() == "ZombieInfo") ++count;
    return count;
}

TEST(ZombieFeaturesTest, TapShowsThePanelOnceWithHealthAndRewards) {
    ZombieWorld world;
    world.record().coin_2x = 2.0f;
    const auto made =
        world.BuildZombieTemplate({.health = 1234.4f, .givenGold = 1500.0f, .givenScore = 2500.5f});
    world.scene.BeginPlay();
    const engine::Vec3 at{1.0f, 0.0f, 25.0f};
    ZombieFollow& zombie = world.Spawn(made, at);
    engine::GameObject& body = zombie.gameObject();
    auto& features = *body.GetComponent<ZombieFeatures>();

    world.scene.Tap(body);
    // The second tap comes while the first panel is up and must not add another.
    world.scene.Tap(body);

    ASSERT_EQ(PanelCount(body), 1u);
    EXPECT_TRUE(features.already_Instantiate);
    EXPECT_EQ(features.zombieFeatures_Take.Get(), &zombie);
    engine::GameObject* texts = features.TextsParent.Get();
    ASSERT_NE(texts, nullptr);
    // The texts hang on a parent inside the panel, so the panel's own place is one level up: here
    // (1, 3.5, 25).
    EXPECT_EQ(texts->transform().parent()->position(), at + engine::Vec3(0.0f, 3.5f, 0.0f));
    auto textOf = [&](std::size_t i) {
        return texts->transform().GetChild(i)->gameObject().GetComponent<engine::Text>()->text;
    };
    // Values are rounded to whole numbers and grouped by thousands: 1234.4 gives 1,234, the gold
    // is shown doubled by coin_2x as 1500 * 2 = 3,000, and 2500.5 rounds up to 2,501.
    EXPECT_EQ(textOf(0), "1,234");
    EXPECT_EQ(textOf(1), "3,000");
    EXPECT_EQ(textOf(2), "2,501");

    // The panel is still there after 2.75 s and gone by 3.25 s.
    world.Run(2.75f);
    EXPECT_EQ(PanelCount(body), 1u);
    world.Run(0.5f);
    EXPECT_EQ(PanelCount(body), 0u);
    // One panel per zombie: a tap after it has closed does not bring it back.
    world.scene.Tap(body);
    EXPECT_EQ(PanelCount(body), 0u);
}

}  // namespace
}  // namespace game
