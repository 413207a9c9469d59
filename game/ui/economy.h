// economy: the rules of the upgrade economy on the player record: coin upgrades with their
// geometric prices, the zombie-level upgrade, the free resets, the diamond doublers and items,
// and the promotion codes. Pure functions on the record; UIManager's operations call them and
// add the refreshes, notices and spawns around them.
//
// All arithmetic is 32-bit float, each step rounded to 32 bits; a purchase compares the
// balance with the exact price, which is never rounded to whole coins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/data/save_data.h"

namespace game {

// ---- coin upgrades

enum class CoinUpgrade {
    Attack,
    Defense,
    Health,
    CoinPerSecond,
    CoinFromZombie,
    ScoreBonus,
    SpawnTime,
    SpawnMultiple,
    AttackSpeed,
    BulletMultiple,
};

// The spawn-rate upgrade is allowed while the spawn time is above this, like the attack speed:
// from 3 seconds the last purchase lands near 0.4 s. Without a floor the time would reach 0
// after 30 purchases and the spawner would fire every frame.
inline constexpr float kSpawnTimeUpgradeFloor = 0.5f;
inline constexpr float kAttackSpeedUpgradeFloor = 0.5f;
inline constexpr float kMultipleUpgradeCap = 10.0f;

// Buys one step when the cap allows (tested first) and Coin covers the price.
// Returns whether anything changed.
bool BuyCoinUpgrade(SaveData& record, CoinUpgrade upgrade);

// Buys one zombie level while the level is below templateCount - 1 and Coin covers the price;
// the level-up resets spawn time and count and prices them by the new level.
bool BuyZombieLevel(SaveData& record, std::size_t templateCount);

// ---- free resets (each sets two fields to their new-player values)

void ResetZombieLevel(SaveData& record);
void ResetZombieSpawn(SaveData& record);
void ResetZombieMultiple(SaveData& record);

// ---- diamonds

enum class Doubler { Coin, Score, Damage };
inline constexpr float kDoublerDiamonds = 1000.0f;

// Buys the doubler once (flag to 2) for 1000 diamonds. Returns whether it was bought.
bool BuyDoubler(SaveData& record, Doubler doubler);

enum class DiamondItem { Coins2500, Coins25K, TenZombies, FiveBosses };

// The diamonds an item costs.
float DiamondItemCost(DiamondItem item);
// Whether the balance covers the item.
bool CanBuyDiamondItem(const SaveData& record, DiamondItem item);
// Takes the item's diamonds (and pays its coins, for the coin packets); counts the spending
// for the missions. The caller checks CanBuyDiamondItem first and does the item's other effects
// (the zombie spawns) in their place.
void PayDiamondItem(SaveData& record, DiamondItem item);

// ---- promotion codes

struct PromotionReward {
    float coins;
    float diamonds;
    int noticeItem;  // item of the reward notice shown on redemption
};
inline constexpr std::array<PromotionReward, 3> kPromotionRewards{{
    {15000.0f, 25.0f, 12},
    {50000.0f, 100.0f, 13},
    {250000.0f, 500.0f, 14},
}};
inline constexpr std::int32_t kPromotionUsedFlag = 5;

// Tries code 1, 2 then 3 against the entered text (exact, case-sensitive); the first matching
// unused code pays its reward and is flagged used. Returns the index of the redeemed code
// (0..2), or -1 when nothing was redeemed.
int RedeemPromotionCode(SaveData& record, const std::array<std::string, 3>& codes, std::string_view entered);

}  // namespace game
