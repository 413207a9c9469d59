// The reach of the game's statistics, worked out in the game's own 32-bit float arithmetic.
#include "server/protocol/stat_bounds.h"

#include <cmath>

namespace server::protocol {

namespace {

// ---- the economy: new-player value, step per purchase, first price and its growth

struct Upgrade {
    float start;
    float step;
    float firstPrice;
    float priceFactor;
};

constexpr Upgrade kHealthUpgrade{100.0f, 7.0f, 500.0f, 1.2f};
constexpr Upgrade kDefenseUpgrade{5.0f, 2.0f, 500.0f, 1.1f};
constexpr Upgrade kDamageUpgrade{13.0f, 5.0f, 100.0f, 1.1f};

constexpr float kStartBullets = 1.0f;
constexpr float kMostBoughtBullets = 10.0f;  // bought while below 10
constexpr float kMostPickupBullets = 6.0f;   // the largest bonus pickup

constexpr float kStartAttackSpeed = 3.0f;
constexpr float kAttackSpeedStep = -0.1f;
constexpr float kAttackSpeedFloor = 0.5f;  // bought while above it
// The text form of the least attack speed (0.40000060) may round it to 0.4000006, below its
// float; 0.4 lies under both and above the next step (0.3000006).
constexpr double kLeastAttackSpeed = 0.4;

constexpr double kSingleDamage = 1;
constexpr double kDoubleDamage = 2;

// ---- the garage: the largest bonus of any car, and the indexes

constexpr float kMostCarHealth = 100.0f;
constexpr float kMostCarDefense = 100.0f;
constexpr float kMostCarAttack = 250.0f;
constexpr float kMostCarBullets = 5.0f;
constexpr double kLastIndex = 5;  // six cars, six hats

// ---- the battles

constexpr double kMostBattles = 16777216;  // 2^24: adding 1 to the float counter stops there
constexpr double kPointsPerBattle = 15;

int MostPurchases(const Upgrade& upgrade) {
    int purchases = 0;
    for (float price = upgrade.firstPrice; std::isfinite(price); price *= upgrade.priceFactor) ++purchases;
    return purchases + 1;  // the infinite price, paid by an infinite balance
}

float MostReached(const Upgrade& upgrade) {
    float value = upgrade.start;
    for (int i = MostPurchases(upgrade); i > 0; --i) value += upgrade.step;
    return value;
}

float LeastAttackSpeed() {
    float value = kStartAttackSpeed;
    while (value > kAttackSpeedFloor) value += kAttackSpeedStep;
    return value;
}

StatBounds ComputeBounds() {
    StatBounds bounds;
    bounds.health = {kHealthUpgrade.start, MostReached(kHealthUpgrade) + kMostCarHealth};
    bounds.defense = {kDefenseUpgrade.start, MostReached(kDefenseUpgrade) + kMostCarDefense};
    bounds.attack = {kDamageUpgrade.start * kSingleDamage,
                     (MostReached(kDamageUpgrade) + kMostCarAttack) * static_cast<float>(kDoubleDamage)};
    bounds.bulletMultiple = {kStartBullets, kMostBoughtBullets + kMostCarBullets + kMostPickupBullets};
    bounds.attackSpeed = {std::fmin(kLeastAttackSpeed, LeastAttackSpeed()), kStartAttackSpeed};
    bounds.damage2x = {kSingleDamage, kDoubleDamage};
    bounds.whichCar = {0, kLastIndex};
    bounds.whichHat = {0, kLastIndex};
    bounds.battles = {0, kMostBattles};
    return bounds;
}

bool IsWhole(double value) {
    return std::floor(value) == value;
}

bool HoldsWhole(const StatRange& range, double value) {
    return range.Holds(value) && IsWhole(value);
}

}  // namespace

const StatBounds& GameStatBounds() {
    static const StatBounds bounds = ComputeBounds();
    return bounds;
}

std::optional<std::string_view> FieldOutOfReach(const PlayerStats& s) {
    const StatBounds& b = GameStatBounds();
    struct Check {
        std::string_view field;
        bool within;
    };
    const Check checks[] = {
        {"health", b.health.Holds(s.health)},
        {"defense", b.defense.Holds(s.defense)},
        {"attack", b.attack.Holds(s.attack)},
        {"bullet_multiple", b.bulletMultiple.Holds(s.bulletMultiple)},
        {"attack_speed", b.attackSpeed.Holds(s.attackSpeed)},
        {"damage2x", s.damage2x == kSingleDamage || s.damage2x == kDoubleDamage},
        {"which_car", HoldsWhole(b.whichCar, s.whichCar)},
        {"which_hat", HoldsWhole(b.whichHat, s.whichHat)},
        {"offline_w", HoldsWhole(b.battles, s.offlineW)},
        {"offline_l", HoldsWhole(b.battles, s.offlineL)},
        {"offline_pts", s.offlinePts >= 0 && s.offlinePts <= kPointsPerBattle * s.offlineW &&
                            IsWhole(s.offlinePts / kPointsPerBattle)},
    };
    for (const Check& check : checks) {
        if (!check.within) return check.field;
    }
    return std::nullopt;
}

}  // namespace server::protocol
