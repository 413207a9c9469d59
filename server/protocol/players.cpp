// Registered players over SQL with bound parameters.
#include "server/protocol/players.h"

#include <charconv>
#include <limits>
#include <random>
#include <utility>

#include "server/protocol/stat_bounds.h"

namespace server::protocol {

namespace {

// OpponentFromRow reads these columns by position, so their order must match its list of fields;
// swapping two here would quietly swap two statistics.
constexpr std::string_view kOpponentColumns =
    "name, health, defense, attack, attack_speed, bullet_multiple, damage2x, which_car, which_hat";

// A number the database wrote as text (both backends write plain decimal or exponent form).
double StoredDouble(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and leaves value alone when it fails, so text that does not
    // begin with a number gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

OpponentRecord OpponentFromRow(const SqlRow& row) {
    OpponentRecord record;
    record.name = row.Text(0);
    double* fields[] = {&record.health,         &record.defense,  &record.attack,   &record.attackSpeed,
                        &record.bulletMultiple, &record.damage2x, &record.whichCar, &record.whichHat};
    // Column 0 is the name, so field i comes from column i + 1: i = 3 puts column 4, attack_speed,
    // into attackSpeed.
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = StoredDouble(row.Text(i + 1));
    return record;
}

// Keeps a failed query apart from one that found nothing: the first stays an error, the second
// becomes an empty optional. Only the first row is read.
Result<std::optional<OpponentRecord>> FirstOpponent(const Result<SqlRows>& rows) {
    if (!rows) return rows.GetError();
    if (rows->empty()) return std::optional<OpponentRecord>();
    return std::optional<OpponentRecord>(OpponentFromRow(rows->front()));
}

}  // namespace

Result<Registration> RegisterPlayer(SqlTransaction& tx, const std::string& uid, const std::string& name,
                                    double score, std::int64_t now, std::string* registeredAs) {
    std::string key = NameKey(name);
    // The account is looked up before the name: its own row would otherwise count as a holder of
    // the key, and a repeated registration would be refused.
    auto owned = OwnName(tx, uid);
    if (!owned) return owned.GetError();
    if (*owned) {
        // The account's own name, however it is written this time.
        if (NameKey(**owned) != key) return Registration::NameTaken;
        // The row is found by the stored spelling, not the one just sent. An account holding
        // "Bobby" may send "bobby": the keys agree, but no row of player_scores is named "bobby".
        auto updated = tx.Exec("UPDATE player_scores SET score = $1 WHERE name = $2", {score, **owned});
        if (!updated) return updated.GetError();
        if (registeredAs) *registeredAs = **owned;
        return Registration::Registered;
    }
    // A name stored before keys were given may have none: its exact form still counts.
    auto taken = tx.Query("SELECT 1 FROM players WHERE name_key = $1 OR name = $2", {key, name});
    if (!taken) return taken.GetError();
    if (!taken->empty()) return Registration::NameTaken;
    // $4 fills both last_seen and created_at. No match_key is given here; UploadStats sets it, and
    // until then a null key fails the match_key >= $1 test of PickRandomOpponent.
    auto inserted = tx.Exec(
        "INSERT INTO players (name, name_key, uid, last_seen, created_at) VALUES ($1, $2, $3, $4, $4)",
        {name, key, uid, now});
    if (!inserted) return inserted.GetError();
    // Uploads only update player_scores and never insert into it, so without this row the player's
    // later scores would be stored nowhere and the score board would lack the player.
    auto scored = tx.Exec("INSERT INTO player_scores (name, score) VALUES ($1, $2)", {name, score});
    if (!scored) return scored.GetError();
    if (registeredAs) *registeredAs = name;
    return Registration::Registered;
}

Result<std::optional<std::string>> OwnName(SqlTransaction& tx, const std::string& uid) {
    auto rows = tx.Query("SELECT name FROM players WHERE uid = $1", {uid});
    if (!rows) return rows.GetError();
    if (rows->empty()) return std::optional<std::string>();
    return std::optional<std::string>(rows->front().Text(0));
}

Result<std::optional<std::string>> FindPlayerName(SqlTransaction& tx, const std::string& typed) {
    // The exact spelling goes first because old names may share a key. With both "Bobby" and
    // "bobby" stored, only one holds the key, and a lookup by key alone could never reach the
    // other.
    auto exact = PlayerExists(tx, typed);
    if (!exact) return exact.GetError();
    if (*exact) return std::optional<std::string>(typed);
    auto rows = tx.Query("SELECT name FROM players WHERE name_key = $1", {NameKey(typed)});
    if (!rows) return rows.GetError();
    if (rows->empty()) return std::optional<std::string>();
    return std::optional<std::string>(rows->front().Text(0));
}

// Walks the names without a key in name order, reading a page and then writing it in a transaction
// of its own. 1200 such names take pages of 500, 500 and 200, and a fourth, empty read ends the
// loop. After a failure the finished pages keep their keys, and the next run takes up the names
// still without one.
Result<Ok> FillNameKeys(Storage& storage) {
    constexpr std::int64_t kPage = 500;
    std::string after;
    for (;;) {
        SqlRows page;
        auto read = storage.Read([&](SqlTransaction& tx) -> Result<Ok> {
            auto rows = tx.Query(
                "SELECT name FROM players WHERE name_key IS NULL AND name > $1 ORDER BY name LIMIT $2",
                {after, kPage});
            if (!rows) return rows.GetError();
            page = std::move(*rows);
            return Ok{};
        });
        if (!read) return read.GetError();
        if (page.empty()) return Ok{};
        // Of two old names with one key the first keeps it; the other stays usable as it is
        // written, and no new name can take that key.
        auto filled = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
            for (const SqlRow& row : page) {
                std::string key = NameKey(row.Text(0));
                // The name_key IS NULL test skips a name that got its key after the page was read.
                // NOT EXISTS also sees the updates made earlier in this transaction, so two names
                // of one page cannot both take a key. An update that matches no row is no error.
                auto set = tx.Exec(
                    "UPDATE players SET name_key = $1 WHERE name = $2 AND name_key IS NULL"
                    " AND NOT EXISTS (SELECT 1 FROM players AS holder WHERE holder.name_key = $1)",
                    {key, row.Text(0)});
                if (!set) return set;
            }
            return Ok{};
        });
        if (!filled) return filled.GetError();
        // Moving past the last name read is what ends the loop: a name that lost its key to
        // another stays NULL, and would otherwise be read again forever.
        after = page.back().Text(0);
    }
}

namespace {

// The columns every upload writes, none of them indexed, and their values.
const SharedUpdate::Column kUnindexedColumns[] = {
    {"playtime_minutes", "double precision"},
    {"language", "text"},
    {"diamond", "double precision"},
    {"health", "double precision"},
    {"attack", "double precision"},
    {"defense", "double precision"},
    {"bullet_multiple", "double precision"},
    {"attack_speed", "double precision"},
    {"damage2x", "double precision"},
    {"which_car", "double precision"},
    {"which_hat", "double precision"},
    {"offline_w", "double precision"},
    {"offline_l", "double precision"},
    {"km", "double precision"},
    {"stats_uploaded", "bigint"},
};

// The values stand in the order of kUnindexedColumns, to which they are matched by position; a
// column added there needs its value at the same place here. The closing 1 is stats_uploaded.
SqlParams UnindexedValues(const PlayerStats& s) {
    return {s.playtimeMinutes, s.language,       s.diamond,     s.health,   s.attack,
            s.defense,         s.bulletMultiple, s.attackSpeed, s.damage2x, s.whichCar,
            s.whichHat,        s.offlineW,       s.offlineL,    s.km,       std::int64_t{1}};
}

// An indexed column is written only when its value changes: an upload then touches no index
// it need not (offline points seldom change, the match key never after the first, and the
// score has a table of its own).  The usual upload changes nothing when the stored row is
// otherwise; the score is written with it when it changed.
const SharedUpdate& UsualUploadUpdate() {
    // Built once, on the first call, and kept for the life of the process, since each SharedRow of
    // UsualUpload carries a pointer to it.
    static const SharedUpdate update = [] {
        std::vector<SharedUpdate::Column> columns = {
            {"name", "text"}, {"offline_pts", "double precision"}, {"score", "double precision"}};
        columns.insert(columns.end(), std::begin(kUnindexedColumns), std::end(kUnindexedColumns));
        SharedUpdate made("players", std::move(columns), 3,
                          "offline_pts = {offline_pts} AND match_key IS NOT NULL");
        made.Also("player_scores", {"score"}, "score <> {score}");
        return made;
    }();
    return update;
}

}  // namespace

SharedRow UsualUpload(const std::string& name, const PlayerStats& s) {
    // Name, offline points and score come first, then the unindexed values: the column order
    // UsualUploadUpdate declares.
    SqlParams values = {name, s.offlinePts, s.score};
    SqlParams unindexed = UnindexedValues(s);
    values.insert(values.end(), unindexed.begin(), unindexed.end());
    return {&UsualUploadUpdate(), std::move(values)};
}

Result<Ok> UploadStats(SqlTransaction& tx, const std::string& name, const PlayerStats& s,
                       std::int64_t matchKey, bool usualTried) {
    if (!usualTried) {
        SharedRow usual = UsualUpload(name, s);
        // The body is empty because the remaining work follows below, and only usual.changed tells
        // whether it is needed.
        auto tried = RunUsualThenBody(tx, &usual, [](SqlTransaction&) -> Result<Ok> { return Ok{}; });
        if (!tried) return tried.GetError();
        if (usual.changed) return Ok{};
    }

    // CASE turns each test into a plain 1 or 0. A null offline_pts compares as unknown and so
    // gives 0, which makes the update below write it.
    auto current = tx.Query(
        "SELECT CASE WHEN offline_pts = $2 THEN 1 ELSE 0 END, CASE WHEN match_key IS NULL THEN 1 ELSE 0 END"
        " FROM players WHERE name = $1",
        {name, s.offlinePts});
    if (!current) return current.GetError();
    // A name without a row is not an error here: nothing is stored and the call succeeds.
    if (current->empty()) return Ok{};
    const SqlRow& row = current->front();
    SqlParams params = {name};
    std::string sql = "UPDATE players SET ";
    // The placeholder number is the size of params after the push. The name already holds $1, so
    // the first column becomes $2 without a comma, and the text runs "playtime_minutes = $2,
    // language = $3".
    auto set = [&](std::string_view column, SqlValue value) {
        params.push_back(std::move(value));
        if (params.size() > 2) sql += ", ";
        sql += std::string(column) + " = $" + std::to_string(params.size());
    };
    SqlParams unindexed = UnindexedValues(s);
    for (std::size_t k = 0; k < std::size(kUnindexedColumns); ++k)
        set(kUnindexedColumns[k].name, unindexed[k]);
    if (row.Int(0) == 0) set("offline_pts", s.offlinePts);
    // Written only while still null, so the match key handed in with later uploads is ignored and
    // the player keeps its place in the order PickRandomOpponent walks.
    if (row.Int(1) == 1) set("match_key", matchKey);
    if (auto stored = tx.Exec(sql + " WHERE name = $1", params); !stored) return stored;
    return tx.Exec("UPDATE player_scores SET score = $2 WHERE name = $1 AND score <> $2", {name, s.score});
}

// Compares the exact spelling, not the key; FindPlayerName relies on this for its first step.
Result<bool> PlayerExists(SqlTransaction& tx, const std::string& name) {
    auto rows = tx.Query("SELECT 1 FROM players WHERE name = $1", {name});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

Result<std::vector<ScoreEntry>> TopOfBoard(SqlTransaction& tx, Board board) {
    // Each statement walks its own index and stops after the limit.
    auto rows =
        board == Board::Score
            ? tx.Query("SELECT name, score FROM player_scores ORDER BY score DESC, name LIMIT $1",
                       {std::int64_t{kBoardSize}})
            : tx.Query("SELECT name, offline_pts FROM players ORDER BY offline_pts DESC, name LIMIT $1",
                       {std::int64_t{kBoardSize}});
    if (!rows) return rows.GetError();
    std::vector<ScoreEntry> entries;
    entries.reserve(rows->size());
    // Both statements return the name and then the value, so one loop serves either board.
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
    // Both loops below walk this list, one for the text and one for the values, which keeps each
    // bound beside its placeholder.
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
    // The text depends only on the column names, so it is built once; the bounds are bound anew on
    // each call.
    static const std::string sql = [&] {
        std::string text =
            "SELECT " + std::string(kOpponentColumns) + " FROM players WHERE match_key >= $1 AND name <> $2";
        // $1 and $2 are the key and the excluded name. Health then takes $3 and $4, defense $5 and
        // $6, and so on to which_hat with $17 and $18; both ends of a range are allowed.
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
    // An error or a found player ends the search; only an empty result goes on to the second
    // query.
    if (!after || *after) return after;
    // Starts over from the lowest possible key. With players at keys 100 and 900, a key of 500
    // finds 900, while 950 finds none and wraps round to 100. If this query is empty too, no
    // player qualifies.
    params[0] = std::int64_t{0};
    return FirstOpponent(tx.Query(sql, params));
}

std::int64_t RandomMatchKey() {
    // One generator for each thread, seeded on its first use, so callers on different threads
    // share no state and need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both ends are included. Keys must not be negative, because the wrap in PickRandomOpponent
    // starts at 0 and would miss any below it.
    std::uniform_int_distribution<std::int64_t> keys(0, std::numeric_limits<std::int64_t>::max());
    return keys(generator);
}

}  // namespace server::protocol
