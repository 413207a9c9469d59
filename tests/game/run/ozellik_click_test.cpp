// Tests of a tap on a bonus pickup: each flag's grant and information text, values set rather
// than added, the removal after the tap or after 10 untouched seconds, the tap through the
// pointer, and the tutorial pickup's return to normal speed.
#include "game/run/ozellik_click.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input.h"
#include "specials_world.h"

namespace game {
namespace {

using testing::SpecialsWorld;

// ---- one flag per template

struct FlagCase {
    const char* flag;
    std::string_view text;
    std::function<int(const SpecialsWorld&)> read;  // the boost value or zombies added
    int expected;
};

int Coins(const SpecialsWorld& w) {
    return w.zombies->extra_coin_from_click;
}
int Rank(const SpecialsWorld& w) {
    return w.zombies->extra_rank_from_click;
}
int Km(const SpecialsWorld& w) {
    return w.ui->extra_km_from_click;
}
int Bullets(const SpecialsWorld& w) {
    return w.weapon->extra_bullet_from_click;
}
int Zombies(const SpecialsWorld& w) {
    return static_cast<int>(w.StubZombies());
}

class OzellikClickFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(OzellikClickFlagTest, TapGrantsTheFlagAnnouncesItAndRemovesThePickup) {
    const FlagCase& c = GetParam();
    SpecialsWorld world;
    world.Begin();
    engine::GameObject& pickup = world.Place(c.flag);
    world.scene.Tap(pickup);
    EXPECT_EQ(c.read(world), c.expected);
    EXPECT_TRUE(world.InformationShown());
    EXPECT_EQ(world.InformationLine(), c.text);
    EXPECT_FALSE(pickup.alive());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, OzellikClickFlagTest,
    ::testing::Values(FlagCase{"zombi_plus_2", "2 Zombies Appeared!", Zombies, 2},
                      FlagCase{"zombi_plus_10", "10 Zombies Appeared!", Zombies, 10},
                      FlagCase{"coin_plus_200", "You will earn +200 Coins more from Zombies.", Coins, 200},
                      FlagCase{"rank_plus_500", "You will gain +500 Rank more from zombies.", Rank, 500},
                      FlagCase{"km_plus_3", "Your km speed has increased by 3 times.", Km, 3},
                      FlagCase{"bullet_plus_6", "You gained +6 Bullet Amount.", Bullets, 6},
                      FlagCase{"rehber_1", "You will earn +50 Coins more from Zombies.", Coins, 50}),
    [](const auto& info) { return std::string(info.param.flag); });

// ---- several flags on one template

TEST(OzellikClickTest, FlagsOfOneKindSetTheLastValueNotTheSum) {
    SpecialsWorld world;
    world.Begin();
    auto& pickup = world.Place("bullet_plus_1");
    auto& click = *pickup.GetComponent<OzellikClick>();
    click.bullet_plus_3 = true;
    click.coin_plus_50 = true;
    click.coin_plus_100 = true;
    world.weapon->extra_bullet_from_click = 6;  // an earlier value is replaced, not added to

    world.scene.Tap(pickup);
    EXPECT_EQ(world.weapon->extra_bullet_from_click, 3);
    EXPECT_EQ(world.zombies->extra_coin_from_click, 100);
    EXPECT_EQ(world.InformationLine(), "You gained +3 Bullet Amount.");  // the last text stays

    world.Run(21.0f);  // the next ordinary pickup is placed
    EXPECT_EQ(world.weapon->extra_bullet_from_click, 0);
}

TEST(OzellikClickTest, AdvertisementPickupOpensTheOfferWithoutAText) {
    SpecialsWorld world;
    world.Begin();
    world.scene.Tap(world.Place("coin_multiple_2x"));
    EXPECT_TRUE(world.OfferShown());
    EXPECT_FALSE(world.InformationShown());
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 1);  // only the advertisement pays
}

TEST(OzellikClickTest, TutorialPickupRestoresNormalSpeed) {
    SpecialsWorld world;
    world.Begin();
    world.scene.time().SetTimeScale(0.2f);
    ASSERT_EQ(world.parts.guidePickup, &world.Template("rehber_1"));
    world.scene.Tap(world.Place("rehber_1"));
    EXPECT_FLOAT_EQ(world.scene.time().timeScale(), 1.0f);
}

// ---- lifetime

TEST(OzellikClickTest, UntouchedPickupLeavesAfterTenSecondsAndGrantsNothing) {
    SpecialsWorld world(false);  // no cycle places pickups of its own
    world.Begin();
    const engine::Ref<engine::GameObject> pickup(&world.Place("coin_plus_100"));
    world.Run(9.8f);
    EXPECT_TRUE(pickup);
    world.Run(0.4f);
    EXPECT_TRUE(world.Pickups().empty());
    EXPECT_EQ(world.zombies->extra_coin_from_click, 0);
    EXPECT_FALSE(world.InformationShown());
}

// ---- the pointer

TEST(OzellikClickTest, PointerTapOnThePickupVolumeGrantsIt) {
    SpecialsWorld world(false);
    world.Begin();
    const engine::Ref<engine::GameObject> pickup(
        &world.Place("km_plus_2", {0.0f, 1.0f, 30.0f}));  // ahead of the camera
    const float x = world.scene.screenWidth() / 2.0f;
    const float y = world.scene.screenHeight() / 2.0f;
    world.scene.input().PointerDown(x, y);
    world.scene.Frame(0.02f);
    world.scene.input().PointerUp(x, y);
    world.scene.Frame(0.02f);
    EXPECT_EQ(world.ui->extra_km_from_click, 2);
    EXPECT_FALSE(pickup);
}

}  // namespace
}  // namespace game
