// BattleReady: the two readings of an opponent record, the random opponent's health floor and
// divided attack against the friend's values as they come, unusable replies.
#include "game/battle/battle_ready.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/data/culture.h"
#include "game/online/protocol_client.h"

namespace {

// A reply sent through MatchmakingBattle, with the health and attack it must give. Entries run
// health, defense, attack, attack_speed, bullet_multiple, damage_2x, name, car, hat; the other
// entries are the same in all the rows, so the test checks them against constants.
struct RecordCase {
    const char* reply;
    float health;
    float attack;
};

class MatchmakingRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(MatchmakingRecordTest, HealthFlooredAttackDividedByTen) {
    game::Culture::SetCurrent("en-US");
    const std::vector<std::string> entries = game::SplitList(GetParam().reply);
    std::optional<game::BattleReady> battle = game::MatchmakingBattle(entries, "me");
    ASSERT_TRUE(battle.has_value());
    EXPECT_TRUE(battle->IsBattleActive);
    EXPECT_EQ(battle->kendi_adi, "me");
    EXPECT_EQ(battle->versus_adi, "rival");
    // Health at or below zero becomes 100, while any positive value stands: 0 and -5 give 100, but
    // " 1 " gives 1, so this is not a minimum of 100.
    EXPECT_FLOAT_EQ(battle->health, GetParam().health);
    // The division is on whole numbers and drops the remainder towards zero: 1234 gives 123, 9
    // gives 0, and -19 gives -1 where rounding down would give -2.
    EXPECT_FLOAT_EQ(battle->attack, GetParam().attack);
    EXPECT_FLOAT_EQ(battle->defense, 5.0f);
    EXPECT_FLOAT_EQ(battle->attack_speed, 2.0f);
    EXPECT_FLOAT_EQ(battle->bullet_multiple, 3.0f);
    EXPECT_FLOAT_EQ(battle->damage_2x, 1.0f);
    EXPECT_FLOAT_EQ(battle->which_car, 4.0f);
    EXPECT_FLOAT_EQ(battle->which_hat, 5.0f);
    // The reply has no entry for car_level, so it stays at zero.
    EXPECT_FLOAT_EQ(battle->car_level, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Replies, MatchmakingRecordTest,
                         ::testing::Values(RecordCase{"0;5;1234;2;3;1;rival;4;5", 100.0f, 123.0f},
                                           RecordCase{"-5;5;9;2;3;1;rival;4;5", 100.0f, 0.0f},
                                           RecordCase{"250;5;-19;2;3;1;rival;4;5", 250.0f, -1.0f},
                                           RecordCase{" 1 ;5;10;2;3;1;rival;4;5", 1.0f, 1.0f}));

// Refused in turn: eight entries instead of nine, a fractional attack, a thousands separator, a
// word, a hat number too large for 32 bits, and an empty reply. The whole record is refused, with
// no default put in for the bad entry.
TEST(MatchmakingRecordTest, UnusableReplies) {
    game::Culture::SetCurrent("en-US");
    for (const char* reply :
         {"100;5;10;2;3;1;rival;4", "100;5;1.5;2;3;1;rival;4;5", "100;5;1,000;2;3;1;rival;4;5",
          "100;5;x;2;3;1;rival;4;5", "100;5;10;2;3;1;rival;4;99999999999", ""})
        EXPECT_FALSE(game::MatchmakingBattle(game::SplitList(reply), "me").has_value()) << reply;
}

// The second argument is the index of the first statistic, so the leading "1" is skipped and
// health is read from entry 1. A friend's record carries no name, which is why "pal" is passed in.
// Health 0 and attack 1234 come through without the floor or the division.
TEST(FriendRecordTest, ValuesAsTheyComeFromTheGivenEntry) {
    std::optional<game::BattleReady> battle =
        game::FriendBattle(game::SplitList("1;0;5;1234;2;3;1;4;5"), 1, "me", "pal");
    ASSERT_TRUE(battle.has_value());
    EXPECT_EQ(battle->versus_adi, "pal");
    EXPECT_FLOAT_EQ(battle->health, 0.0f);
    EXPECT_FLOAT_EQ(battle->attack, 1234.0f);
    EXPECT_FLOAT_EQ(battle->which_hat, 5.0f);
    // Eight entries less the one skipped leave seven, one short of the eight statistics a friend's
    // record needs.
    EXPECT_FALSE(game::FriendBattle(game::SplitList("1;0;5;1234;2;3;1;4"), 1, "me", "pal").has_value());
}

}  // namespace

// Opponent statistics the game can reach are fought; anything else cannot end and is refused.
TEST(OpponentReachTest, OnlyStatisticsAPlayerCanHaveAreFought) {
    auto reachable = [] {
        game::BattleReady battle;
        battle.health = 102.0f;
        battle.defense = 8.0f;
        battle.attack = 1.0f;
        battle.attack_speed = 3.0f;
        battle.bullet_multiple = 1.0f;
        battle.damage_2x = 1.0f;
        return battle;
    };
    // The unspoiled record has to pass first, or the refusals below would prove nothing.
    EXPECT_TRUE(game::WithinReach(reachable()));
    // Each case changes one field of a fresh record, so a refusal can be put down to that field.
    // The NaN row matters because ordered comparisons with NaN are false: a check written as
    // "refuse if health <= 0" would let it through.
    struct Case {
        const char* what;
        void (*spoil)(game::BattleReady&);
    } cases[] = {
        {"health 0", [](game::BattleReady& b) { b.health = 0.0f; }},
        {"negative defense", [](game::BattleReady& b) { b.defense = -4.0f; }},
        {"defense 0", [](game::BattleReady& b) { b.defense = 0.0f; }},
        {"attack 0", [](game::BattleReady& b) { b.attack = 0.0f; }},
        {"volley every frame", [](game::BattleReady& b) { b.attack_speed = 0.0f; }},
        {"no bullets", [](game::BattleReady& b) { b.bullet_multiple = 0.0f; }},
        {"a million bullets", [](game::BattleReady& b) { b.bullet_multiple = 1e6f; }},
        {"multiplier 0", [](game::BattleReady& b) { b.damage_2x = 0.0f; }},
        {"car 6", [](game::BattleReady& b) { b.which_car = 6.0f; }},
        {"hat -1", [](game::BattleReady& b) { b.which_hat = -1.0f; }},
        {"infinite health", [](game::BattleReady& b) { b.health = INFINITY; }},
        {"health not a number", [](game::BattleReady& b) { b.health = NAN; }},
    };
    for (const Case& c : cases) {
        game::BattleReady battle = reachable();
        c.spoil(battle);
        EXPECT_FALSE(game::WithinReach(battle)) << c.what;
    }
    // A player registered moments ago: all zeros on the server.
    std::optional<game::BattleReady> fresh =
        game::MatchmakingBattle(game::SplitList("0;0;0;0;0;0;newbie;0;0"), "me");
    // The all-zero reply is still a readable record. Its health has been raised to 100 by then, so
    // it is the other zeros, such as defense and attack, that put it out of reach.
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(game::WithinReach(*fresh));
}
