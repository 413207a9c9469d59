// Registered players of the game server: names bound to accounts, the statistics of the
// last score upload, the two boards and the random opponent of an offline battle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/player_names.h"
#include "server/result.h"
#include "server/storage/shared_update.h"
#include "server/storage/storage.h"

namespace server::protocol {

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
// other name, or a name whose key (NameKey) another account holds, is NameTaken.  Two accounts racing for one
// name: the loser's transaction fails with ErrorKind::Conflict.
// `name` is in its stored form (StoredNameForm); the name the account holds afterwards is
// written to registeredAs (an earlier registration may have written it differently).
Result<Registration> RegisterPlayer(SqlTransaction& tx, const std::string& uid, const std::string& name,
                                    double score, std::int64_t now, std::string* registeredAs = nullptr);

// The name the account uid registered, nullopt when none.
Result<std::optional<std::string>> OwnName(SqlTransaction& tx, const std::string& uid);

// The registered name a typed name stands for: itself when a player holds it as written,
// else the name with its key; nullopt when there is none.
Result<std::optional<std::string>> FindPlayerName(SqlTransaction& tx, const std::string& typed);

// Gives every name stored before names had keys its key.  Run at start; harmless to repeat.
Result<Ok> FillNameKeys(Storage& storage);

// Stores the statistics of a registered player; its first upload gives it its match key.
Result<Ok> UploadStats(SqlTransaction& tx, const std::string& name, const PlayerStats& stats,
                       std::int64_t matchKey, bool usualTried = false);

// The usual upload (a new score, the same offline points, a match key given before) as one
// update the uploads of a batch can share; UploadStats runs it first (unless `usualTried`: the
// storage ran it just before, in vain), and does the rest only when it changed nothing.
SharedRow UsualUpload(const std::string& name, const PlayerStats& stats);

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
