// Tests of the pickup cycles, the end of the boosts, the information line and the
// advertisement reward on RandomSpecials.
#include "game/run/random_specials.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/run/random.h"
#include "specials_world.h"

namespace game {
namespace {

using testing::SpecialsWorld;

// Tells the two kinds apart by the flag on the component, not by object name. The component
// pointer is used unchecked, so each counted pickup must carry an OzellikClick.
bool IsAdPickup(const engine::GameObject& pickup) {
    return pickup.GetComponent<OzellikClick>()->coin_multiple_2x;
}

struct Counts {
    int ordinary = 0;
    int ad = 0;
};

Counts CountPickups(const SpecialsWorld& world) {
    Counts counts;
    // The conditional yields the chosen counter itself, not a copy, so the increment lands in the
    // struct. Its parentheses are needed for that.
    for (engine::GameObject* pickup : world.Pickups()) ++(IsAdPickup(*pickup) ? counts.ad : counts.ordinary);
    return counts;
}

// ---- gates

struct GateCase {
    const char* name;
    bool tutorialDone;
    bool gateOpen;
    int expected;  // pickups of each kind after 12 s
};

class RandomSpecialsGateTest : public ::testing::TestWithParam<GateCase> {};

// Twelve seconds lie past both first placements, at about 5 s and 10 s, but before the second
// ordinary one at about 25 s. An open gate therefore gives exactly one of each kind.
TEST_P(RandomSpecialsGateTest, PlacesPickupsOnlyWithTheGateOpenAndTheTourFinished) {
    const GateCase& c = GetParam();
    SpecialsWorld world(c.tutorialDone, c.gateOpen);
    world.Begin();
    world.Run(12.0f);
    const Counts counts = CountPickups(world);
    EXPECT_EQ(counts.ordinary, c.expected);
    EXPECT_EQ(counts.ad, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Gates, RandomSpecialsGateTest,
                         ::testing::Values(GateCase{"Open", true, true, 1},
                                           GateCase{"TourPending", false, true, 0},
                                           GateCase{"SignedOut", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomSpecialsTest, FirstPickupsComeFiveAndTenSecondsAfterTheTourEnds) {
    SpecialsWorld world(false);
    world.Begin();
    // A long wait with the tour pending must not use up the timers. If it did, a pickup would
    // already be there at the 4.8 s check.
    world.Run(30.0f);
    world.data.playerData->rehber = 5.0f;

    // The checks bracket each due time from both sides: 4.8 s and 5.3 s around five, 9.8 s and
    // 10.2 s around ten, leaving room for the frame length.
    world.Run(4.8f);
    EXPECT_EQ(CountPickups(world).ordinary, 0);
    world.Run(0.5f);
    EXPECT_EQ(CountPickups(world).ordinary, 1);
    world.Run(4.5f);  // 9.8 s
    EXPECT_EQ(CountPickups(world).ad, 0);
    world.Run(0.4f);
    EXPECT_EQ(CountPickups(world).ad, 1);
}

// The ordinary cycle places on the frame after its timer went below 0; the advertisement
// cycle on the frame its timer reaches 0.
TEST(RandomSpecialsTest, EachCyclePlacesOnItsOwnFrame) {
    SpecialsWorld world;
    world.Begin();
    // Half-second frames are exact in binary, so a timer can land on exactly 0. Ten frames use up
    // the ordinary 5 s, the eleventh goes below 0 and the twelfth places. The advertisement timer
    // reaches 0 on frame 20.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.scene.Frame(0.5f);
    };
    frames(11);  // ordinary timer exactly 0, then -0.5
    EXPECT_EQ(CountPickups(world).ordinary, 0);
    frames(1);
    EXPECT_EQ(CountPickups(world).ordinary, 1);
    frames(7);  // advertisement timer 0.5
    EXPECT_EQ(CountPickups(world).ad, 0);
    frames(1);
    EXPECT_EQ(CountPickups(world).ad, 1);
}

TEST(RandomSpecialsTest, PickupsComeFromTheirOwnListsAndPoints) {
    // A fixed seed makes the picks repeat from run to run, so a failure can be reproduced.
    Random::Seed(7);
    SpecialsWorld world;
    world.Begin();
    std::vector<engine::Vec3> points, adPoints;
    for (const auto& p : world.specials->spawnPos) points.push_back(p->transform().position());
    for (const auto& p : world.specials->spawnPos_reklam) adPoints.push_back(p->transform().position());

    int seen = 0;
    for (int second = 0; second < 200; ++second) {
        world.Run(1.0f);
        for (engine::GameObject* pickup : world.Pickups()) {
            EXPECT_FALSE(pickup->GetComponent<OzellikClick>()->rehber_1);
            const auto& pool = IsAdPickup(*pickup) ? adPoints : points;
            // Positions are compared exactly, so a pickup must sit right on its spawn point; even
            // a small offset or drift fails here.
            EXPECT_NE(std::find(pool.begin(), pool.end(), pickup->transform().position()), pool.end());
            ++seen;
        }
    }
    // Keeps the test from passing with no pickup checked. The count is of sightings, so one pickup
    // present for several seconds counts several times.
    EXPECT_GT(seen, 0);
}

// ---- boosts

TEST(RandomSpecialsTest, BoostsHoldUntilTheNextPickupIsPlaced) {
    SpecialsWorld world;
    world.Begin();
    world.Run(5.5f);  // first pickup placed just after 5 s; the next one 20 s later
    // The boosts are written directly, as if a pickup had been collected, so the test depends on
    // the placement timer alone.
    world.zombies->extra_coin_from_click = 100;
    world.zombies->extra_rank_from_click = 500;
    world.ui->extra_km_from_click = 2;
    world.weapon->extra_bullet_from_click = 3;

    world.Run(19.0f);  // 24.5 s
    EXPECT_EQ(world.zombies->extra_coin_from_click, 100);
    EXPECT_EQ(world.weapon->extra_bullet_from_click, 3);
    // The next placement comes just after 25 s, between the checks at 24.5 s and 26 s, and clears
    // all four boosts together.
    world.Run(1.5f);  // 26 s
    EXPECT_EQ(world.zombies->extra_coin_from_click, 0);
    EXPECT_EQ(world.zombies->extra_rank_from_click, 0);
    EXPECT_EQ(world.ui->extra_km_from_click, 0);
    EXPECT_EQ(world.weapon->extra_bullet_from_click, 0);
}

TEST(RandomSpecialsTest, AdvertisementRewardDoublesCoinsForAMinuteAcrossOrdinaryPickups) {
    SpecialsWorld world;
    world.Begin();
    world.Run(1.0f);
    world.specials->Reklam_Ac();
    ASSERT_TRUE(world.OfferShown());

    world.specials->Reklam_Oduller();
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 2);
    EXPECT_FALSE(world.OfferShown());
    EXPECT_EQ(world.InformationLine(), "You will earn 2x Coins more from Zombies");

    // The minute runs from the reward, not from the scene start: 59.5 s after it the factor is
    // still 2, at 60.5 s it is back to 1, the value that leaves coins unchanged.
    world.Run(59.5f);  // two ordinary pickups placed meanwhile
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 2);
    world.Run(1.0f);
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 1);
}

// ---- information line

TEST(RandomSpecialsTest, InformationShowsForOnePointEightSecondsFromEachStart) {
    SpecialsWorld world;
    world.Begin();
    ASSERT_FALSE(world.InformationShown());

    world.specials->which = 16;  // set by the diamond items before they call Information_Ac
    world.specials->Information_Ac();
    EXPECT_TRUE(world.InformationShown());
    EXPECT_EQ(world.InformationLine(), "5 Boss Zombies Appeared!");

    world.Run(1.0f);
    world.specials->which = 2;
    world.specials->Information_Ac();
    EXPECT_EQ(world.InformationLine(), "10 Zombies Appeared!");  // the latest text wins

    world.Run(0.7f);  // 1.7 s after the first start
    EXPECT_TRUE(world.InformationShown());
    // Each call runs its own 1.8 s display. The first ends at 1.8 s and clears the line, although
    // the second, started at 1.0 s, would last until 2.8 s.
    world.Run(0.2f);  // 1.9 s: the first display hides the line, the second still runs
    EXPECT_FALSE(world.InformationShown());
    EXPECT_EQ(world.InformationLine(), "");
}

// Index 16 still has a text, as the test above shows, so 17 is the first past the end.
TEST(RandomSpecialsTest, InformationOutsideTheTableIsEmpty) {
    EXPECT_EQ(RandomSpecials::InformationText(0), "2 Zombies Appeared!");
    EXPECT_EQ(RandomSpecials::InformationText(17), "");
    EXPECT_EQ(RandomSpecials::InformationText(-1), "");
}

}  // namespace
}  // namespace game
