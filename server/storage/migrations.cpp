// The server's schema migrations.  Column types are those PostgreSQL, CockroachDB and SQLite
// all accept (TEXT, BIGINT); times are Unix seconds.
#include "server/storage/migrations.h"

#include <chrono>
#include <string>
#include <thread>

#include "server/clock.h"

namespace server {

// Each statement is one string written over several lines.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> migrations = {
        {1,
         "accounts, player documents and realtime records",
         {
             "CREATE TABLE IF NOT EXISTS users ("
             " uid TEXT PRIMARY KEY,"
             " anonymous BIGINT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " email TEXT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE IF NOT EXISTS identities ("
             " provider TEXT NOT NULL,"
             " subject TEXT NOT NULL,"
             " uid TEXT NOT NULL,"
             " PRIMARY KEY (provider, subject))",
             "CREATE INDEX IF NOT EXISTS identities_uid ON identities (uid)",
             "CREATE TABLE IF NOT EXISTS refresh_tokens ("
             " token_hash TEXT PRIMARY KEY,"
             " uid TEXT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE IF NOT EXISTS auth_codes ("
             " code_hash TEXT PRIMARY KEY,"
             " player_id TEXT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " expires_at BIGINT NOT NULL)",
             "CREATE TABLE IF NOT EXISTS documents ("
             " collection TEXT NOT NULL,"
             " id TEXT NOT NULL,"
             " body TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL,"
             " PRIMARY KEY (collection, id))",
             "CREATE TABLE IF NOT EXISTS records ("
             " path TEXT PRIMARY KEY,"
             " body TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL)",
         }},
        {2,
         "game server protocol: players, friends, friend requests and challenges",
         {
             // A player is a registered name bound to the account that registered it.  The
             // statistics are those of the last score upload; match_key is a random key given
             // at the first upload (NULL before it), so a random opponent is one index seek.
             "CREATE TABLE IF NOT EXISTS players ("
             " name TEXT PRIMARY KEY,"
             " uid TEXT NOT NULL UNIQUE,"
             " score DOUBLE PRECISION NOT NULL,"
             " diamond DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " health DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " attack DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " defense DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " bullet_multiple DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " attack_speed DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " damage2x DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " which_car DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " which_hat DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " offline_pts DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " offline_w DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " offline_l DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " km DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " playtime_minutes DOUBLE PRECISION NOT NULL DEFAULT 0,"
             " language TEXT NOT NULL DEFAULT '',"
             " stats_uploaded BIGINT NOT NULL DEFAULT 0,"
             " match_key BIGINT,"
             " last_seen BIGINT NOT NULL DEFAULT 0,"
             " created_at BIGINT NOT NULL)",
             "CREATE INDEX IF NOT EXISTS players_by_score ON players (score DESC, name)",
             "CREATE INDEX IF NOT EXISTS players_by_offline_pts ON players (offline_pts DESC, name)",
             "CREATE INDEX IF NOT EXISTS players_by_match_key ON players (match_key)",
             // A friendship is stored once for each side, so either side's list is one range.
             "CREATE TABLE IF NOT EXISTS friends ("
             " player_name TEXT NOT NULL,"
             " friend_name TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_name, friend_name))",
             "CREATE TABLE IF NOT EXISTS friend_requests ("
             " sender TEXT NOT NULL,"
             " receiver TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (sender, receiver))",
             "CREATE INDEX IF NOT EXISTS friend_requests_by_receiver"
             " ON friend_requests (receiver, created_at)",
             // A challenge stays until it is declined or deleted; accepted marks the answer.
             "CREATE TABLE IF NOT EXISTS challenges ("
             " challenger TEXT NOT NULL,"
             " target TEXT NOT NULL,"
             " accepted BIGINT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (challenger, target))",
             "CREATE INDEX IF NOT EXISTS challenges_by_target"
             " ON challenges (target, accepted, created_at)",
         }},
        {3,
         "covering indexes for the challenge and friend request lists",
         {
             // Each list is then read from its index alone, already in its order.
             "CREATE INDEX IF NOT EXISTS challenges_by_target_in_order"
             " ON challenges (target, accepted, created_at, challenger)",
             "DROP INDEX IF EXISTS challenges_by_target",
             "CREATE INDEX IF NOT EXISTS friend_requests_by_receiver_in_order"
             " ON friend_requests (receiver, created_at, sender)",
             "DROP INDEX IF EXISTS friend_requests_by_receiver",
         }},
        {4,
         "document versions",
         {
             // Every write raises the version; documents stored before count as version 1.
             "ALTER TABLE documents ADD COLUMN version BIGINT NOT NULL DEFAULT 1",
         }},
        {5,
         "player names unique without regard to case",
         {
             // The folded key of the name (its NFKC case folding).  The server fills it in for
             // the names stored before it (NULL until then).
             "ALTER TABLE players ADD COLUMN name_key TEXT",
         }},
        {6,
         "only one player may hold a name key",
         {
             // A transaction apart from the column's: CockroachDB may refuse to index a column
             // added in the same transaction.
             "CREATE UNIQUE INDEX IF NOT EXISTS players_by_name_key ON players (name_key)",
         }},
        {7,
         "scores in a table of their own",
         {
             // A score upload changes the score and only unindexed columns of the player's row:
             // with the score and its index apart, the row is updated in place (PostgreSQL's
             // heap-only update) and only the score's own two indexes take a new entry.
             "CREATE TABLE IF NOT EXISTS player_scores ("
             " name TEXT PRIMARY KEY,"
             " score DOUBLE PRECISION NOT NULL)",
             "INSERT INTO player_scores (name, score) SELECT name, score FROM players",
             "CREATE INDEX IF NOT EXISTS player_scores_by_score ON player_scores (score DESC, name)",
             "DROP INDEX IF EXISTS players_by_score",
         }},
        {8,
         "the players' rows without their score",
         {
             // Apart from the schema change before it, as CockroachDB runs schema changes.
             "ALTER TABLE players DROP COLUMN score",
         }},
    };
    return migrations;
}
// NOLINTEND(bugprone-suspicious-missing-comma)

namespace {

constexpr std::string_view kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version ("
    " version BIGINT PRIMARY KEY,"
    " applied_at BIGINT NOT NULL)";

constexpr int kMigrationAttempts = 5;
constexpr auto kMigrationRetryDelay = std::chrono::milliseconds(50);

Result<int> ReadVersion(SqlTransaction& tx) {
    auto rows = tx.Query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (!rows) return rows.GetError();
    return rows->empty() ? 0 : static_cast<int>(rows->front().Int(0));
}

}  // namespace

Result<int> SchemaVersion(Storage& storage) {
    int version = 0;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto read = ReadVersion(tx);
        if (!read) return read.GetError();
        version = *read;
        return Ok{};
    });
    if (!done) return done.GetError();
    return version;
}

namespace {

// Several server processes may migrate one fresh database at the same moment; the loser of
// such a race sees a conflict (or a catalog error) and tries again, finding the work done.
Result<Ok> TransactWithRetries(Storage& storage, const TransactionBody& body) {
    Result<Ok> outcome = Ok{};
    for (int attempt = 0; attempt < kMigrationAttempts; ++attempt) {
        outcome = storage.Transact(body);
        if (outcome || outcome.GetError().kind == ErrorKind::Unavailable ||
            outcome.GetError().kind == ErrorKind::Invalid) {
            break;
        }
        std::this_thread::sleep_for(kMigrationRetryDelay * (attempt + 1));
    }
    return outcome;
}

}  // namespace

Result<int> Migrate(Storage& storage) {
    auto created =
        TransactWithRetries(storage, [](SqlTransaction& tx) { return tx.Exec(kCreateVersionTable); });
    if (!created) return created.GetError();
    // A build older than the schema would run statements on tables it does not know the
    // shape of (since migration 8 the players' rows hold no score): it refuses to start.
    const int latest = Migrations().back().version;
    auto stored = SchemaVersion(storage);
    if (!stored) return stored.GetError();
    if (*stored > latest)
        return MakeError(ErrorKind::Invalid, "the database's schema is at version " +
                                                 std::to_string(*stored) + ", newer than this server's " +
                                                 std::to_string(latest) + ": run the newer server over it");

    for (const Migration& migration : Migrations()) {
        auto applied = TransactWithRetries(storage, [&](SqlTransaction& tx) -> Result<Ok> {
            auto current = ReadVersion(tx);
            if (!current) return current.GetError();
            if (*current >= migration.version) return Ok{};
            for (std::string_view statement : migration.statements) {
                if (auto ran = tx.Exec(statement); !ran) return ran.GetError();
            }
            return tx.Exec("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)",
                           {std::int64_t{migration.version}, NowSeconds()});
        });
        if (!applied) return applied.GetError();
    }
    return SchemaVersion(storage);
}

}  // namespace server
