// Tests of the upgrade economy's rules on the record: exact 32-bit price sequences, balance and
// cap checks, the zombie level, resets, doublers, diamond items and promotion codes.
#include "game/ui/economy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CoinUpgrade;
using game::SaveData;

// Runs the economy functions on plain player records, with no scene or interface involved. A test
// prepares a record, performs one or more purchases, and compares the price, the statistic and the
// balance with exact floats, or compares the whole record when nothing may change. The order of
// purchases matters, because buying raises the next price and a zombie level undoes spawn
// upgrades. This balance is large enough to keep the tests of prices and caps from running out of
// coins.
constexpr float kRich = 1.0e9f;

SaveData RichPlayer() {
    SaveData record = game::NewPlayerSaveData();
    record.Coin = kRich;
    return record;
}

// ---- coin upgrades

struct PriceSequence {
    const char* name;
    CoinUpgrade upgrade;
    // A pointer to member lets one test body read a different price field for each row.
    float SaveData::*price;
    std::vector<float> prices;  // before each purchase, from a new player
};

class CoinUpgradePrices : public testing::TestWithParam<PriceSequence> {};

TEST_P(CoinUpgradePrices, FollowTheExactFloatSequence) {
    const PriceSequence& c = GetParam();
    SaveData record = RichPlayer();
    for (float expected : c.prices) {
        // Read before buying, because the purchase replaces this field with the next price.
        EXPECT_EQ(record.*c.price, expected);
        const float before = record.Coin;
        ASSERT_TRUE(game::BuyCoinUpgrade(record, c.upgrade));
        // At one billion, neighbouring floats lie 64 apart, so taking off 100 gives 999999872 and
        // not 999999900. The expected balance goes through the same float subtraction and is
        // rounded the same way, which makes exact equality possible.
        EXPECT_EQ(record.Coin, before - expected);
    }
}

// Prices grow by a fixed factor per purchase: 1.1 for damage, 1.2 for income, 1.5 for the spawn
// rate and 2 for bullets. The uneven digits, such as 133.100006, are the 32-bit results, and since
// they are compared exactly, computing the sequence in double precision could break the test.
INSTANTIATE_TEST_SUITE_P(Sequences, CoinUpgradePrices,
                         testing::Values(PriceSequence{"damage",
                                                       CoinUpgrade::Attack,
                                                       &SaveData::Damage_Arttirma_Coin,
                                                       {100.0f, 110.0f, 121.0f, 133.100006f, 146.410004f}},
                                         PriceSequence{"income",
                                                       CoinUpgrade::CoinPerSecond,
                                                       &SaveData::Coin_per_second_Arttirma_Coin,
                                                       {100.0f, 120.0000076f, 144.0000153f}},
                                         PriceSequence{"spawnRate",
                                                       CoinUpgrade::SpawnTime,
                                                       &SaveData::Zombie_Spawn_Time_Arttirma_Coin,
                                                       {500.0f, 750.0f, 1125.0f, 1687.5f}},
                                         PriceSequence{"bullets",
                                                       CoinUpgrade::BulletMultiple,
                                                       &SaveData::Bullet_Multiple_Arttirma_Coin,
                                                       {1000.0f, 2000.0f, 4000.0f, 8000.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoinUpgrade, StatisticStepsPerKind) {
    struct Case {
        CoinUpgrade upgrade;
        float SaveData::*statistic;
        float after;
    };
    // Gives the value after one purchase from a new player. The two time statistics go down by 0.1
    // where the others go up, so for them a smaller number is the improvement.
    const Case cases[] = {
        {CoinUpgrade::Attack, &SaveData::Damage, 18.0f},
        {CoinUpgrade::Defense, &SaveData::Defense, 7.0f},
        {CoinUpgrade::Health, &SaveData::Health, 107.0f},
        {CoinUpgrade::CoinPerSecond, &SaveData::Coin_per_second, 6.0f},
        {CoinUpgrade::CoinFromZombie, &SaveData::Coin_Increase_From_Monster, 35.0f},
        {CoinUpgrade::ScoreBonus, &SaveData::skorbonus, 15.0f},
        {CoinUpgrade::SpawnTime, &SaveData::Zombie_Spawn_Time, 3.0f + -0.1f},
        {CoinUpgrade::SpawnMultiple, &SaveData::Zombie_Spawn_Multiple, 2.0f},
        {CoinUpgrade::AttackSpeed, &SaveData::Car_attack_Speed, 3.0f + -0.1f},
        {CoinUpgrade::BulletMultiple, &SaveData::Bullet_Multiple, 2.0f},
    };
    for (const Case& c : cases) {
        SaveData record = RichPlayer();
        ASSERT_TRUE(game::BuyCoinUpgrade(record, c.upgrade));
        EXPECT_EQ(record.*c.statistic, c.after) << static_cast<int>(c.upgrade);
    }
}

TEST(CoinUpgrade, BalanceEqualToThePriceBuys) {
    SaveData record = game::NewPlayerSaveData();
    // Exactly the first attack price, so the purchase must go through and leave zero.
    record.Coin = 100.0f;
    ASSERT_TRUE(game::BuyCoinUpgrade(record, CoinUpgrade::Attack));
    EXPECT_EQ(record.Coin, 0.0f);
    EXPECT_EQ(record.Damage, 18.0f);
}

TEST(CoinUpgrade, ShortBalanceChangesNothing) {
    // 120 coins are short of the second income price 120.0000076.
    SaveData record = game::NewPlayerSaveData();
    // Pays for the first income upgrade, which raises the price to the one named above.
    record.Coin = 100.0f;
    ASSERT_TRUE(game::BuyCoinUpgrade(record, CoinUpgrade::CoinPerSecond));
    // 120 is the nearest float below that price, so the smallest shortfall a float can express is
    // already refused.
    record.Coin = 120.0f;
    const SaveData before = record;
    EXPECT_FALSE(game::BuyCoinUpgrade(record, CoinUpgrade::CoinPerSecond));
    // Comparing the whole record also catches a refused purchase that still raised the price or
    // the statistic.
    EXPECT_EQ(record, before);
}

// Buys until refused; returns the number of purchases.
int BuyUntilRefused(SaveData& record, CoinUpgrade upgrade) {
    // The limit of 1000 in the loop ends the test even if a purchase is never refused.
    int bought = 0;
    while (bought < 1000 && game::BuyCoinUpgrade(record, upgrade)) ++bought;
    return bought;
}

TEST(CoinUpgrade, AttackSpeedAndSpawnTimeStopBelowTheFloor) {
    struct Case {
        CoinUpgrade upgrade;
        float SaveData::*statistic;
    };
    for (const Case& c : {Case{CoinUpgrade::AttackSpeed, &SaveData::Car_attack_Speed},
                          Case{CoinUpgrade::SpawnTime, &SaveData::Zombie_Spawn_Time}}) {
        SaveData record = RichPlayer();
        // In exact arithmetic, 25 steps of 0.1 down from 3 would end at 0.5. In floats they end
        // near 0.5000006, which is still above the floor, so one more purchase is allowed and
        // takes the value to about 0.4000006. Changing how the step is added could change the
        // number of purchases.
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(game::BuyCoinUpgrade(record, c.upgrade));
        EXPECT_GT(record.*c.statistic, 0.5f);
        EXPECT_NEAR(record.*c.statistic, 0.5000006f, 1e-7f);
        ASSERT_TRUE(game::BuyCoinUpgrade(record, c.upgrade));  // the 26th
        // Taken after the 26th purchase, so the comparison covers only the refused one.
        const SaveData before = record;
        EXPECT_FALSE(game::BuyCoinUpgrade(record, c.upgrade));
        EXPECT_EQ(record, before);  // refused at the cap: no coins taken
        EXPECT_NEAR(record.*c.statistic, 0.4000006f, 1e-7f);
    }
}

TEST(CoinUpgrade, SpawnCountAndBulletsStopAtTen) {
    struct Case {
        CoinUpgrade upgrade;
        float SaveData::*statistic;
    };
    for (const Case& c : {Case{CoinUpgrade::SpawnMultiple, &SaveData::Zombie_Spawn_Multiple},
                          Case{CoinUpgrade::BulletMultiple, &SaveData::Bullet_Multiple}}) {
        SaveData record = RichPlayer();
        // Nine purchases lead from 1 to 10. For bullets they cost 1000 + 2000 + ... + 256000 =
        // 511000 coins, far less than the balance, so it is the cap that refuses the tenth.
        EXPECT_EQ(BuyUntilRefused(record, c.upgrade), 9);
        EXPECT_EQ(record.*c.statistic, 10.0f);
    }
}

TEST(CoinUpgrade, CapIsTestedBeforeTheBalance) {
    SaveData record = game::NewPlayerSaveData();
    record.Bullet_Multiple = 10.0f;
    record.Coin = 0.0f;
    const SaveData before = record;
    EXPECT_FALSE(game::BuyCoinUpgrade(record, CoinUpgrade::BulletMultiple));
    EXPECT_EQ(record, before);
}

// ---- zombie level

TEST(ZombieLevel, PricesFollowTheExactFloatSequence) {
    SaveData record = RichPlayer();
    // The factor is 1.3. Exact arithmetic would give 1690 and 2197 for the last two prices, and
    // the floats end just below them.
    for (float expected : {1000.0f, 1300.0f, 1689.99988f, 2196.99976f}) {
        EXPECT_EQ(record.Zombie_Level_Arttirma_Coin, expected);
        // A template count of 100 keeps the level cap out of the way of the prices.
        ASSERT_TRUE(game::BuyZombieLevel(record, 100));
    }
}

TEST(ZombieLevel, LevelUpUndoesSpawnUpgradesAndPricesThemByLevel) {
    SaveData record = RichPlayer();
    // Both spawn statistics are moved off their starting values first; otherwise the resets
    // checked below would prove nothing.
    ASSERT_TRUE(game::BuyCoinUpgrade(record, CoinUpgrade::SpawnTime));
    ASSERT_TRUE(game::BuyCoinUpgrade(record, CoinUpgrade::SpawnMultiple));
    const float coins = record.Coin;
    ASSERT_TRUE(game::BuyZombieLevel(record, 5));
    EXPECT_EQ(record.Coin, coins - 1000.0f);
    EXPECT_EQ(record.Zombie_Level, 2.0f);
    EXPECT_EQ(record.Zombie_Spawn_Time, 3.0f);
    EXPECT_EQ(record.Zombie_Spawn_Multiple, 1.0f);
    // At level 2 both spawn prices are twice their level 1 values: 500 becomes 1000, and 1000
    // becomes 2000.
    EXPECT_EQ(record.Zombie_Spawn_Time_Arttirma_Coin, 1000.0f);
    EXPECT_EQ(record.Zombie_Spawn_Multiple_Coin_Arttirma, 2000.0f);
}

TEST(ZombieLevel, FiveTemplatesAllowLevelsUpToFour) {
    SaveData record = RichPlayer();
    int bought = 0;
    while (bought < 100 && game::BuyZombieLevel(record, 5)) ++bought;
    // The highest level is one less than the number of templates. Starting at level 1, five
    // templates leave room for three purchases, ending at level 4.
    EXPECT_EQ(bought, 3);
    EXPECT_EQ(record.Zombie_Level, 4.0f);
    SaveData none = RichPlayer();
    EXPECT_FALSE(game::BuyZombieLevel(none, 0));  // no templates: no level-up
}

TEST(ZombieLevel, ShortBalanceChangesNothing) {
    SaveData record = game::NewPlayerSaveData();
    // One coin short of the first level price of 1000.
    record.Coin = 999.0f;
    const SaveData before = record;
    EXPECT_FALSE(game::BuyZombieLevel(record, 5));
    EXPECT_EQ(record, before);
}

// ---- free resets

TEST(FreeReset, EachSetsItsTwoFieldsOnly) {
    // Prepares a record in which the levels, the spawn values and their prices have all moved away
    // from what the resets restore.
    SaveData upgraded = RichPlayer();
    ASSERT_TRUE(game::BuyZombieLevel(upgraded, 10));
    ASSERT_TRUE(game::BuyZombieLevel(upgraded, 10));
    // Comes after the level purchases, because a level-up would put these spawn upgrades back to
    // their starting values.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(game::BuyCoinUpgrade(upgraded, CoinUpgrade::SpawnTime));
        ASSERT_TRUE(game::BuyCoinUpgrade(upgraded, CoinUpgrade::SpawnMultiple));
    }
    struct Case {
        void (*reset)(SaveData&);
        float SaveData::*value;
        float SaveData::*price;
        float newValue;
        float newPrice;
    };
    const Case cases[] = {
        {game::ResetZombieLevel, &SaveData::Zombie_Level, &SaveData::Zombie_Level_Arttirma_Coin, 1.0f,
         1000.0f},
        {game::ResetZombieSpawn, &SaveData::Zombie_Spawn_Time, &SaveData::Zombie_Spawn_Time_Arttirma_Coin,
         3.0f, 500.0f},
        {game::ResetZombieMultiple, &SaveData::Zombie_Spawn_Multiple,
         &SaveData::Zombie_Spawn_Multiple_Coin_Arttirma, 1.0f, 1000.0f},
    };
    for (const Case& c : cases) {
        SaveData record = upgraded;
        c.reset(record);
        // Starts from the same upgraded record and changes just the two named fields, so a reset
        // that touches anything else makes the comparison fail.
        SaveData expected = upgraded;
        expected.*c.value = c.newValue;
        expected.*c.price = c.newPrice;
        EXPECT_EQ(record, expected);
    }
}

// ---- diamonds

TEST(Doubler, BoughtOnceFor1000Diamonds) {
    using game::Doubler;
    struct Case {
        Doubler doubler;
        float SaveData::*flag;
    };
    for (const Case& c : {Case{Doubler::Coin, &SaveData::coin_2x}, Case{Doubler::Score, &SaveData::score_2x},
                          Case{Doubler::Damage, &SaveData::Damage2x}}) {
        SaveData record = game::NewPlayerSaveData();
        record.diamond = 999.0f;
        EXPECT_FALSE(game::BuyDoubler(record, c.doubler));
        // Enough for two purchases: the 1500 left after the first would still pay for another. The
        // second refusal therefore comes from the doubler being owned, not from the balance.
        record.diamond = 2500.0f;
        ASSERT_TRUE(game::BuyDoubler(record, c.doubler));
        EXPECT_EQ(record.*c.flag, 2.0f);
        EXPECT_EQ(record.diamond, 1500.0f);
        // Spent diamonds are also counted for the missions, and by the amount paid, not by the
        // number of purchases.
        EXPECT_EQ(record.mission_spend_diamond, 1000.0f);
        const SaveData before = record;
        EXPECT_FALSE(game::BuyDoubler(record, c.doubler));  // a second purchase spends nothing
        EXPECT_EQ(record, before);
    }
}

TEST(DiamondItem, CostsAndPayments) {
    using game::DiamondItem;
    struct Case {
        DiamondItem item;
        float cost;
        float coins;
    };
    const Case cases[] = {
        {DiamondItem::Coins2500, 10.0f, 2500.0f},
        {DiamondItem::Coins25K, 100.0f, 25000.0f},
        {DiamondItem::TenZombies, 5.0f, 0.0f},
        {DiamondItem::FiveBosses, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SaveData record = game::NewPlayerSaveData();
        // One diamond below the cost, to test the limit from both sides.
        record.diamond = c.cost - 1.0f;
        EXPECT_FALSE(game::CanBuyDiamondItem(record, c.item));
        record.diamond = c.cost;
        ASSERT_TRUE(game::CanBuyDiamondItem(record, c.item));
        // Checking and paying are separate calls, made in this order. Paying takes the diamonds
        // and adds coins for the two coin items; for zombies and bosses the coin balance stays at
        // zero.
        game::PayDiamondItem(record, c.item);
        EXPECT_EQ(record.diamond, 0.0f);
        EXPECT_EQ(record.Coin, c.coins);
        EXPECT_EQ(record.mission_spend_diamond, c.cost);
    }
}

// ---- promotion codes

const std::array<std::string, 3> kCodes{"123-ABC-456", "234-BCD-567", "345-CDE-678"};

TEST(PromotionCode, EachCodePaysOnce) {
    struct Case {
        int code;
        float coins;
        float diamonds;
        std::int32_t SaveData::*flag;
    };
    const Case cases[] = {
        {0, 15000.0f, 25.0f, &SaveData::code_1_used},
        {1, 50000.0f, 100.0f, &SaveData::code_2_used},
        {2, 250000.0f, 500.0f, &SaveData::code_3_used},
    };
    for (const Case& c : cases) {
        SaveData record = game::NewPlayerSaveData();
        EXPECT_EQ(game::RedeemPromotionCode(record, kCodes, kCodes[c.code]), c.code);
        EXPECT_EQ(record.Coin, c.coins);
        EXPECT_EQ(record.diamond, c.diamonds);
        // A redeemed code is recorded as 5 in its own field.
        EXPECT_EQ(record.*c.flag, 5);
        const SaveData before = record;
        // The second attempt uses the same text and gets -1, the same answer as an unknown code.
        EXPECT_EQ(game::RedeemPromotionCode(record, kCodes, kCodes[c.code]), -1);
        EXPECT_EQ(record, before);
    }
}

TEST(PromotionCode, OnlyTheExactTextMatches) {
    SaveData record = game::NewPlayerSaveData();
    const SaveData before = record;
    // The entries differ in letter case, by a space at the end or at the start, and by a missing
    // last character; the last one is empty. So the input is neither trimmed nor converted, and a
    // partial match does not count.
    for (const char* entered : {"123-abc-456", "123-ABC-456 ", " 123-ABC-456", "123-ABC-45", ""})
        EXPECT_EQ(game::RedeemPromotionCode(record, kCodes, entered), -1) << entered;
    EXPECT_EQ(record, before);
    // An unset code never matches an empty field.
    const std::array<std::string, 3> unset{"", "", ""};
    EXPECT_EQ(game::RedeemPromotionCode(record, unset, ""), -1);
    EXPECT_EQ(record, before);
}

}  // namespace
