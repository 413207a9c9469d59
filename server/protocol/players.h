// Registered players of the game server: names bound to accounts, the statistics of the
// last score upload, the two boards and the random opponent of an offline battle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server::protocol {

// The name every client sends until its player registers one; never registrable.
inline constexpr std::string_view kUnregisteredName = "new_player";

// 4 to 29 code points of valid UTF-8, no semicolon (it splits every list) and no control
// character.
bool IsValidPlayerName(std::string_view name);

// What a score upload carries, numbers already parsed.
struct PlayerStats {
    double score = 0;
    double playtimeMinutes = 0;
    std::string language;
    double diamond = 0;
    double health = 0;
    double attack = 0;
    double defense = 0;
    double bulletMultiple = 0;
    double attackSpeed = 0;
    double damage2x = 0;
    double whichCar = 0;
    double whichHat = 0;
    double offlinePts = 0;
    double offlineW = 0;
    double offlineL = 0;
    double km = 0;
};

// The statistics an opponent is fought with.
struct OpponentRecord {
    std::string name;
    double health = 0;
    double defense = 0;
    double attack = 0;
    double attackSpeed = 0;
    double bulletMultiple = 0;
    double damage2x = 0;
    double whichCar = 0;
    double whichHat = 0;
};

struct ScoreEntry {
    std::string name;
    double score = 0;
};

enum class Board {
    Score,          // the ranking
    OfflinePoints,  // the offline versus board
};

inline constexpr std::size_t kBoardSize = 100;

enum class Registration { Registered, NameTaken };

// Registers name for the account uid with its first score.  An account has one name:
// registering it again is accepted (the reply of an earlier try may have been lost), any
// other name, or a name another account holds, is NameTaken.  Two accounts racing for one
// name: the loser's transaction fails with ErrorKind::Conflict.
Result<Registration> RegisterPlayer(SqlTransaction& tx, const std::string& uid, const std::string& name,
                                    double score, std::int64_t now);

// Stores the statistics of a registered player; its first upload gives it its match key.
Result<Ok> UploadStats(SqlTransaction& tx, const std::string& name, const PlayerStats& stats,
                       std::int64_t matchKey);

Result<bool> PlayerExists(SqlTransaction& tx, const std::string& name);

// The top kBoardSize players of a board, best first (ties by name).
Result<std::vector<ScoreEntry>> TopOfBoard(SqlTransaction& tx, Board board);

// The stored statistics of a player, nullopt when there is no such player.
Result<std::optional<OpponentRecord>> FindOpponent(SqlTransaction& tx, const std::string& name);

// A player other than `excluding` whose statistics were uploaded, chosen by the first match
// key at or after `key` (wrapping round); nullopt when there is none.
Result<std::optional<OpponentRecord>> PickRandomOpponent(SqlTransaction& tx, const std::string& excluding,
                                                         std::int64_t key);

// A random non-negative match key.
std::int64_t RandomMatchKey();

}  // namespace server::protocol
