// Registered players over SQL with bound parameters.
#include "server/protocol/players.h"

#include <charconv>
#include <limits>
#include <random>
#include <utility>

#include "server/protocol/stat_bounds.h"

namespace server::protocol {

namespace {

constexpr std::size_t kMinNameLength = 4;
constexpr std::size_t kMaxNameLength = 29;

constexpr std::string_view kOpponentColumns =
    "name, health, defense, attack, attack_speed, bullet_multiple, damage2x, which_car, which_hat";

// A number the database wrote as text (both backends write plain decimal or exponent form).
double StoredDouble(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

OpponentRecord OpponentFromRow(const SqlRow& row) {
    OpponentRecord record;
    record.name = row.Text(0);
    double* fields[] = {&record.health,         &record.defense,  &record.attack,   &record.attackSpeed,
                        &record.bulletMultiple, &record.damage2x, &record.whichCar, &record.whichHat};
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = StoredDouble(row.Text(i + 1));
    return record;
}

Result<std::optional<OpponentRecord>> FirstOpponent(const Result<SqlRows>& rows) {
    if (!rows) return rows.GetError();
    if (rows->empty()) return std::optional<OpponentRecord>();
    return std::optional<OpponentRecord>(OpponentFromRow(rows->front()));
}

// The number of code points of valid UTF-8 with no control character, or nullopt.
std::optional<std::size_t> CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < minimum[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;  // overlong form, beyond Unicode or a surrogate
        }
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return std::nullopt;
        i += length;
    }
    return count;
}

}  // namespace

bool IsValidPlayerName(std::string_view name) {
    if (name.find(';') != std::string_view::npos || name == kUnregisteredName) return false;
    auto length = CountCodePoints(name);
    return length && *length >= kMinNameLength && *length <= kMaxNameLength;
}

Result<Registration> RegisterPlayer(SqlTransaction& tx, const std::string& uid, const std::string& name,
                                    double score, std::int64_t now) {
    auto owned = tx.Query("SELECT name FROM players WHERE uid = $1", {uid});
    if (!owned) return owned.GetError();
    if (!owned->empty()) {
        if (owned->front().Text(0) != name) return Registration::NameTaken;
        auto updated = tx.Exec("UPDATE players SET score = $1 WHERE name = $2", {score, name});
        if (!updated) return updated.GetError();
        return Registration::Registered;
    }
    auto taken = PlayerExists(tx, name);
    if (!taken) return taken.GetError();
    if (*taken) return Registration::NameTaken;
    auto inserted =
        tx.Exec("INSERT INTO players (name, uid, score, last_seen, created_at) VALUES ($1, $2, $3, $4, $4)",
                {name, uid, score, now});
    if (!inserted) return inserted.GetError();
    return Registration::Registered;
}

Result<Ok> UploadStats(SqlTransaction& tx, const std::string& name, const PlayerStats& s,
                       std::int64_t matchKey) {
    SqlParams params = {name,       s.playtimeMinutes, s.language,    s.diamond,  s.health,    s.attack,
                        s.defense,  s.bulletMultiple,  s.attackSpeed, s.damage2x, s.whichCar,  s.whichHat,
                        s.offlineW, s.offlineL,        s.km,          s.score,    s.offlinePts};
    // An indexed column is written only when its value changes: an upload then touches no
    // index it need not (offline points seldom change, the match key never after the first).
    // The usual upload (a new score, the same offline points, a match key given before) is
    // the one statement below, which changes nothing when the stored row is otherwise.
    constexpr std::string_view kUnindexed =
        "UPDATE players SET playtime_minutes = $2, language = $3, diamond = $4, health = $5, attack = $6,"
        " defense = $7, bullet_multiple = $8, attack_speed = $9, damage2x = $10, which_car = $11,"
        " which_hat = $12, offline_w = $13, offline_l = $14, km = $15, stats_uploaded = 1";
    static const std::string usual = std::string(kUnindexed) +
                                     ", score = $16 WHERE name = $1 AND score <> $16 AND offline_pts = $17"
                                     " AND match_key IS NOT NULL";
    auto changed = tx.ExecCount(usual, params);
    if (!changed) return changed.GetError();
    if (*changed > 0) return Ok{};

    auto current = tx.Query(
        "SELECT CASE WHEN score = $2 THEN 1 ELSE 0 END, CASE WHEN offline_pts = $3 THEN 1 ELSE 0 END,"
        " CASE WHEN match_key IS NULL THEN 1 ELSE 0 END FROM players WHERE name = $1",
        {name, s.score, s.offlinePts});
    if (!current) return current.GetError();
    if (current->empty()) return Ok{};
    const SqlRow& row = current->front();
    std::string sql(kUnindexed);
    params.resize(15);
    auto set = [&](const char* column, SqlValue value) {
        params.push_back(std::move(value));
        sql += std::string(", ") + column + " = $" + std::to_string(params.size());
    };
    if (row.Int(0) == 0) set("score", s.score);
    if (row.Int(1) == 0) set("offline_pts", s.offlinePts);
    if (row.Int(2) == 1) set("match_key", matchKey);
    return tx.Exec(sql + " WHERE name = $1", params);
}

Result<bool> PlayerExists(SqlTransaction& tx, const std::string& name) {
    auto rows = tx.Query("SELECT 1 FROM players WHERE name = $1", {name});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

Result<std::vector<ScoreEntry>> TopOfBoard(SqlTransaction& tx, Board board) {
    // Each statement walks its own index and stops after the limit.
    auto rows =
        board == Board::Score
            ? tx.Query("SELECT name, score FROM players ORDER BY score DESC, name LIMIT $1",
                       {std::int64_t{kBoardSize}})
            : tx.Query("SELECT name, offline_pts FROM players ORDER BY offline_pts DESC, name LIMIT $1",
                       {std::int64_t{kBoardSize}});
    if (!rows) return rows.GetError();
    std::vector<ScoreEntry> entries;
    entries.reserve(rows->size());
    for (const SqlRow& row : *rows) entries.push_back({row.Text(0), StoredDouble(row.Text(1))});
    return entries;
}

Result<std::optional<OpponentRecord>> FindOpponent(SqlTransaction& tx, const std::string& name) {
    return FirstOpponent(
        tx.Query("SELECT " + std::string(kOpponentColumns) + " FROM players WHERE name = $1", {name}));
}

Result<std::optional<OpponentRecord>> PickRandomOpponent(SqlTransaction& tx, const std::string& excluding,
                                                         std::int64_t key) {
    // Only a record the game can fight: one stored before uploads were checked may be out of
    // reach, and is passed over.  The ranges of the statistics follow the two fixed parameters.
    const StatBounds& b = GameStatBounds();
    const std::pair<const char*, StatRange> ranges[] = {
        {"health", b.health},
        {"defense", b.defense},
        {"attack", b.attack},
        {"bullet_multiple", b.bulletMultiple},
        {"attack_speed", b.attackSpeed},
        {"damage2x", b.damage2x},
        {"which_car", b.whichCar},
        {"which_hat", b.whichHat},
    };
    static const std::string sql = [&] {
        std::string text =
            "SELECT " + std::string(kOpponentColumns) + " FROM players WHERE match_key >= $1 AND name <> $2";
        int parameter = 3;
        for (const auto& [column, range] : ranges) {
            text += std::string(" AND ") + column + " >= $" + std::to_string(parameter++);
            text += std::string(" AND ") + column + " <= $" + std::to_string(parameter++);
        }
        return text + " ORDER BY match_key LIMIT 1";
    }();
    SqlParams params = {key, excluding};
    for (const auto& [column, range] : ranges) {
        params.emplace_back(range.least);
        params.emplace_back(range.most);
    }
    auto after = FirstOpponent(tx.Query(sql, params));
    if (!after || *after) return after;
    params[0] = std::int64_t{0};
    return FirstOpponent(tx.Query(sql, params));
}

std::int64_t RandomMatchKey() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> keys(0, std::numeric_limits<std::int64_t>::max());
    return keys(generator);
}

}  // namespace server::protocol
