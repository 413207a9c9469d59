// BattleReady: the two readings of an opponent record from the server's reply.
#include "game/battle/battle_ready.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "game/data/culture.h"
#include "game/online/protocol_client.h"

namespace game {

namespace {

// Turns text entries from a server reply into an opponent record, for two different layouts.
// MatchmakingBattle and FriendBattle each say where the eight statistics stand, ReadStats parses
// them into one fixed order, and FromStats copies that order into the record. One missing or
// unreadable entry gives an empty result, not a half-filled record. WithinReach is a separate
// range check that neither reading runs, so a caller who needs it must call it.
constexpr std::size_t kStatCount = 8;  // health, defense, attack, speed, bullets, 2x, car, hat
constexpr float kLowestRandomHealth = 100.0f;
constexpr std::int32_t kRandomAttackDivisor = 10;

// Reads the eight statistics at the given entries; nothing when one is not an integer.
std::optional<std::array<std::int32_t, kStatCount>> ReadStats(const std::vector<std::string>& entries,
                                                              const std::array<std::size_t, kStatCount>& at) {
    std::array<std::int32_t, kStatCount> stats{};
    for (std::size_t i = 0; i < kStatCount; ++i) {
        // Checked for each position, because the positions come from the caller and need not be
        // consecutive.
        if (at[i] >= entries.size()) return std::nullopt;
        std::optional<std::int32_t> value = ParseStatInt(entries[at[i]], Culture::Current());
        if (!value) return std::nullopt;
        stats[i] = *value;
    }
    return stats;
}

BattleReady FromStats(const std::array<std::int32_t, kStatCount>& s, const std::string& ownName,
                      const std::string& opponent) {
    BattleReady battle;
    battle.IsBattleActive = true;
    battle.kendi_adi = ownName;
    battle.versus_adi = opponent;
    // A float holds whole numbers exactly up to 16,777,216; larger statistics may be rounded.
    battle.health = static_cast<float>(s[0]);
    battle.defense = static_cast<float>(s[1]);
    battle.attack = static_cast<float>(s[2]);
    battle.attack_speed = static_cast<float>(s[3]);
    battle.bullet_multiple = static_cast<float>(s[4]);
    battle.damage_2x = static_cast<float>(s[5]);
    battle.which_car = static_cast<float>(s[6]);
    battle.which_hat = static_cast<float>(s[7]);
    return battle;
}

}  // namespace

std::optional<BattleReady> MatchmakingBattle(const std::vector<std::string>& entries,
                                             const std::string& ownName) {
    constexpr std::size_t kNameEntry = 6;
    // The opponent's name sits at entry 6 between the statistics, so car and hat come from 7 and 8
    // and at least nine entries are needed.
    auto stats = ReadStats(entries, {0, 1, 2, 3, 4, 5, 7, 8});
    if (!stats || entries.size() <= kNameEntry) return std::nullopt;
    BattleReady battle = FromStats(*stats, ownName, entries[kNameEntry]);
    // Only this reading replaces a health of zero or less, with 100. The attack is then cut to a
    // whole tenth: 147 becomes 14 and 9 becomes 0, which WithinReach would refuse.
    if ((*stats)[0] <= 0) battle.health = kLowestRandomHealth;
    // NOLINTNEXTLINE(bugprone-integer-division): the whole-number quotient, toward zero, is the rule.
    battle.attack = static_cast<float>((*stats)[2] / kRandomAttackDivisor);
    return battle;
}

std::optional<BattleReady> FriendBattle(const std::vector<std::string>& entries, std::size_t first,
                                        const std::string& ownName, const std::string& friendName) {
    std::array<std::size_t, kStatCount> at{};
    // The eight entries are consecutive here: with first = 3 they are 3 to 10.
    for (std::size_t i = 0; i < kStatCount; ++i) at[i] = first + i;
    auto stats = ReadStats(entries, at);
    if (!stats) return std::nullopt;
    return FromStats(*stats, ownName, friendName);
}

bool WithinReach(const BattleReady& battle) {
    constexpr float kMinAttackInterval = 0.4f;
    constexpr float kMaxBullets = 15.0f;
    constexpr float kLastIndex = 5.0f;
    const float numbers[] = {battle.health,          battle.defense,   battle.attack,    battle.attack_speed,
                             battle.bullet_multiple, battle.damage_2x, battle.which_car, battle.which_hat};
    // Needed because health, defense, attack and attack_speed have no upper limit below, so
    // infinity would otherwise pass.
    for (float value : numbers)
        if (!std::isfinite(value)) return false;
    // One value out of range refuses the whole record. Both ends count for bullets, 2x, car and
    // hat: an index of 5 passes and 6 does not.
    return battle.health > 0.0f && battle.defense > 0.0f && battle.attack > 0.0f &&
           battle.attack_speed >= kMinAttackInterval && battle.bullet_multiple >= 1.0f &&
           battle.bullet_multiple <= kMaxBullets && battle.damage_2x >= 1.0f && battle.damage_2x <= 2.0f &&
           battle.which_car >= 0.0f && battle.which_car <= kLastIndex && battle.which_hat >= 0.0f &&
           battle.which_hat <= kLastIndex;
}

}  // namespace game
