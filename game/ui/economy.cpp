// economy: see the header.
#include "game/ui/economy.h"

namespace game {

namespace {

// ---- coin upgrade table

enum class Cap { None, Below, Above };

// One coin upgrade as data. The member pointers name the statistic and price fields, so
// BuyCoinUpgrade can serve every upgrade with the same code.
struct CoinUpgradeRule {
    float SaveData::*statistic;
    float SaveData::*price;
    Cap cap;
    float capValue;
    float step;         // added to the statistic
    float priceFactor;  // the price is multiplied by it
};

// Indexed by the numeric value of CoinUpgrade, so the rows must keep the order of that enum. A
// falling statistic pairs a negative step with Cap::Above, a rising one a positive step with
// Cap::Below.
constexpr CoinUpgradeRule kCoinUpgrades[] = {
    {&SaveData::Damage, &SaveData::Damage_Arttirma_Coin, Cap::None, 0.0f, 5.0f, 1.1f},
    {&SaveData::Defense, &SaveData::Defense_Arttirma_Coin, Cap::None, 0.0f, 2.0f, 1.1f},
    {&SaveData::Health, &SaveData::Health_Arttirma_Coin, Cap::None, 0.0f, 7.0f, 1.2f},
    {&SaveData::Coin_per_second, &SaveData::Coin_per_second_Arttirma_Coin, Cap::None, 0.0f, 5.0f, 1.2f},
    {&SaveData::Coin_Increase_From_Monster, &SaveData::Coin_Increase_From_Monster_Arttirma_Coin, Cap::None,
     0.0f, 35.0f, 1.2f},
    {&SaveData::skorbonus, &SaveData::skorbonus_arttirma_coin, Cap::None, 0.0f, 15.0f, 1.1f},
    {&SaveData::Zombie_Spawn_Time, &SaveData::Zombie_Spawn_Time_Arttirma_Coin, Cap::Above,
     kSpawnTimeUpgradeFloor, -0.1f, 1.5f},
    {&SaveData::Zombie_Spawn_Multiple, &SaveData::Zombie_Spawn_Multiple_Coin_Arttirma, Cap::Below,
     kMultipleUpgradeCap, 1.0f, 1.5f},
    {&SaveData::Car_attack_Speed, &SaveData::Car_attack_speed_arttirma_coin, Cap::Above,
     kAttackSpeedUpgradeFloor, -0.1f, 1.5f},
    {&SaveData::Bullet_Multiple, &SaveData::Bullet_Multiple_Arttirma_Coin, Cap::Below, kMultipleUpgradeCap,
     1.0f, 2.0f},
};

// Tests the value before the step is added, with a strict comparison. A multiple of 9 may still go
// to 10 and is then refused; a spawn time just above 0.5 may still drop to just above 0.4.
bool CapAllows(const CoinUpgradeRule& rule, float value) {
    switch (rule.cap) {
        case Cap::Below:
            return value < rule.capValue;
        case Cap::Above:
            return value > rule.capValue;
        case Cap::None:
            break;
    }
    return true;
}

// Returns a reference into the record, so the caller's write lands in the save field itself.
float& DoublerFlag(SaveData& record, Doubler doubler) {
    switch (doubler) {
        case Doubler::Score:
            return record.score_2x;
        case Doubler::Damage:
            return record.Damage2x;
        case Doubler::Coin:
            break;
    }
    return record.coin_2x;
}

// The code is a zero-based index: 0 gives code_1_used, 1 gives code_2_used and 2 gives
// code_3_used.
std::int32_t& PromotionFlag(SaveData& record, std::size_t code) {
    if (code == 1) return record.code_2_used;
    if (code == 2) return record.code_3_used;
    return record.code_1_used;
}

// ---- diamond item table

struct DiamondItemRule {
    float cost;
    float coins;  // paid with the item; 0 for the zombie items
};

constexpr DiamondItemRule DiamondRule(DiamondItem item) {
    switch (item) {
        case DiamondItem::Coins2500:
            return {10.0f, 2500.0f};
        case DiamondItem::Coins25K:
            return {100.0f, 25000.0f};
        case DiamondItem::TenZombies:
            return {5.0f, 0.0f};
        case DiamondItem::FiveBosses:
            return {10.0f, 0.0f};
    }
    return {0.0f, 0.0f};
}

}  // namespace

// ---- coin upgrades

bool BuyCoinUpgrade(SaveData& record, CoinUpgrade upgrade) {
    const CoinUpgradeRule& rule = kCoinUpgrades[static_cast<std::size_t>(upgrade)];
    float& statistic = record.*rule.statistic;
    float& price = record.*rule.price;
    // Both refusals come before the first write, so a failed purchase leaves the record untouched.
    if (!CapAllows(rule, statistic)) return false;
    if (record.Coin < price) return false;
    record.Coin -= price;
    statistic += rule.step;
    // Raised after paying, so the step costs the old price: at 100 coins and a factor of 1.1, this
    // purchase takes 100 and the next about 110.
    price *= rule.priceFactor;
    return true;
}

bool BuyZombieLevel(SaveData& record, std::size_t templateCount) {
    // Converted to float before subtracting, so a count of 0 gives -1 and refuses the purchase
    // instead of wrapping around. With 5 templates the highest level is 4: level 3 can still be
    // raised, level 4 cannot.
    const float highestLevel = static_cast<float>(templateCount) - 1.0f;
    if (!(record.Zombie_Level < highestLevel)) return false;
    if (record.Coin < record.Zombie_Level_Arttirma_Coin) return false;
    record.Coin -= record.Zombie_Level_Arttirma_Coin;
    record.Zombie_Spawn_Multiple = 1.0f;
    record.Zombie_Spawn_Time = 3.0f;
    record.Zombie_Level += 1.0f;
    record.Zombie_Level_Arttirma_Coin *= 1.3f;
    // Must follow the level increase, as both prices use the new level: going from 1 to 2 sets
    // them to 1000 and 2000.
    record.Zombie_Spawn_Time_Arttirma_Coin = record.Zombie_Level * 500.0f;
    record.Zombie_Spawn_Multiple_Coin_Arttirma = record.Zombie_Level * 1000.0f;
    return true;
}

// ---- free resets

void ResetZombieLevel(SaveData& record) {
    // Spawn time, spawn count and their prices stay as they are; the two resets below handle
    // those.
    record.Zombie_Level = 1.0f;
    record.Zombie_Level_Arttirma_Coin = 1000.0f;
}

void ResetZombieSpawn(SaveData& record) {
    record.Zombie_Spawn_Time = 3.0f;
    record.Zombie_Spawn_Time_Arttirma_Coin = 500.0f;
}

void ResetZombieMultiple(SaveData& record) {
    record.Zombie_Spawn_Multiple = 1.0f;
    record.Zombie_Spawn_Multiple_Coin_Arttirma = 1000.0f;
}

// ---- diamonds

bool BuyDoubler(SaveData& record, Doubler doubler) {
    float& flag = DoublerFlag(record, doubler);
    // A flag of 1 or less means not yet bought, and the 2 written below blocks a second purchase.
    // The negated tests also refuse a NaN balance or flag.
    if (!(record.diamond >= kDoublerDiamonds) || !(flag <= 1.0f)) return false;
    record.diamond -= kDoublerDiamonds;
    // This field is the progress of the spend mission in gorevler_manager, so spending has to be
    // added here as well as taken from the balance.
    record.mission_spend_diamond += kDoublerDiamonds;
    flag = 2.0f;
    return true;
}

float DiamondItemCost(DiamondItem item) {
    return DiamondRule(item).cost;
}

bool CanBuyDiamondItem(const SaveData& record, DiamondItem item) {
    return record.diamond >= DiamondItemCost(item);
}

void PayDiamondItem(SaveData& record, DiamondItem item) {
    const DiamondItemRule rule = DiamondRule(item);
    record.diamond -= rule.cost;
    if (rule.coins != 0.0f) record.Coin += rule.coins;
    record.mission_spend_diamond += rule.cost;
}

// ---- promotion codes

int RedeemPromotionCode(SaveData& record, const std::array<std::string, 3>& codes, std::string_view entered) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::int32_t& flag = PromotionFlag(record, i);
        // An unset code never matches, not even an empty field.
        if (codes[i].empty() || entered != codes[i] || flag > 0) continue;
        // Codes, rewards and used flags are matched by index. A used code does not end the search,
        // so if two codes had the same text, entering it again would redeem the second.
        record.Coin += kPromotionRewards[i].coins;
        record.diamond += kPromotionRewards[i].diamonds;
        flag = kPromotionUsedFlag;
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace game
