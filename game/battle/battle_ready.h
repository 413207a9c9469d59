// BattleReady: the opponent's statistics for one versus battle, filled by a starter from a
// server reply (random opponent or accepted friend challenge) and consumed by the arena.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

struct BattleReady {
    std::string kendi_adi;   // the player's own name
    std::string versus_adi;  // the opponent's name
    bool IsBattleActive = false;
    float health = 0.0f;
    float defense = 0.0f;
    float attack = 0.0f;
    float attack_speed = 0.0f;
    float bullet_multiple = 0.0f;
    float car_level = 0.0f;  // carried; no starter writes it
    float damage_2x = 0.0f;
    float which_car = 0.0f;
    float which_hat = 0.0f;
};

// Reads a random opponent's record with name (health, defense, attack, attack speed, bullets,
// double damage, name, car, hat). The health is at least 100 (a value of 0 or less becomes
// 100) and the attack is divided by 10, remainder dropped. Nothing when the reply is unusable.
std::optional<BattleReady> MatchmakingBattle(const std::vector<std::string>& entries,
                                             const std::string& ownName);

// Whether a battle against these statistics can be fought to an end: every number finite, health,
// defense and attack above 0 (a defense of 0 or less would make hits endless or healing), an
// attack interval of at least 0.4 s, 1 to 15 bullets (10 upgrades and 5 from the best car), a
// damage multiplier of 1 or 2, and car and hat indexes 0 to 5. Records outside this are not
// anything the game can produce (a player registered moments ago still has all zeros on the server).
bool WithinReach(const BattleReady& battle);

// Reads a friend's record without name (health, defense, attack, attack speed, bullets, double
// damage, car, hat) starting at entry `first` (0-based), values taken as they come. Nothing
// when the reply is unusable.
std::optional<BattleReady> FriendBattle(const std::vector<std::string>& entries, std::size_t first,
                                        const std::string& ownName, const std::string& friendName);

}  // namespace game
