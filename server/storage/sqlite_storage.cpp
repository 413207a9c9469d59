// SQLite backend of Storage.
#include "server/storage/sqlite_storage.h"

#include <sqlite3.h>

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

Error SqliteError(sqlite3* db, int code, std::string_view what) {
    std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
    int primary = code & 0xff;
    if (primary == SQLITE_CONSTRAINT) return MakeError(ErrorKind::Conflict, message);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
        primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) {
        return MakeError(ErrorKind::Unavailable, message);
    }
    return MakeError(ErrorKind::Internal, message);
}

}  // namespace

// ---- one transaction on the shared connection

class SqliteStorage::Transaction final : public SqlTransaction {
public:
    explicit Transaction(SqliteStorage& owner) : owner(owner) {}

    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        auto prepared = owner.Prepare(sql);
        if (!prepared) return prepared.GetError();
        sqlite3_stmt* stmt = *prepared;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);

        // Parameters are named $1, $2, ... in the shared SQL; bind each by its name, so the
        // order in which they appear in the statement does not matter.
        for (std::size_t i = 0; i < params.size(); ++i) {
            std::string name = "$" + std::to_string(i + 1);
            int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) continue;
            int rc = std::holds_alternative<std::int64_t>(params[i])
                         ? sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(params[i]))
                         : sqlite3_bind_text(stmt, index, std::get<std::string>(params[i]).data(),
                                             static_cast<int>(std::get<std::string>(params[i]).size()),
                                             SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) return SqliteError(owner.db, rc, "binding a parameter");
        }

        SqlRows rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                Error error = SqliteError(owner.db, rc, "running a statement");
                sqlite3_reset(stmt);
                return error;
            }
            SqlRow row;
            int columns = sqlite3_column_count(stmt);
            row.cells.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                int size = sqlite3_column_bytes(stmt, c);
                row.cells.emplace_back(text ? std::string(text, size) : std::string());
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        return rows;
    }

private:
    SqliteStorage& owner;
};

// ---- connection

Result<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error error =
            MakeError(ErrorKind::Unavailable, "cannot open SQLite database: " +
                                                  std::string(db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return error;
    }
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // WAL is asked for; SQLite answers with the mode it actually uses.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        storage->journalMode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (storage->journalMode != "wal") {
        return MakeError(ErrorKind::Unavailable,
                         "SQLite did not switch to WAL mode (journal mode \"" + storage->journalMode + "\")");
    }
    if (auto sync = storage->Run("PRAGMA synchronous=NORMAL"); !sync) return sync.GetError();
    return storage;
}

SqliteStorage::~SqliteStorage() {
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
}

Result<Ok> SqliteStorage::Run(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) return SqliteError(db, rc, text);
    return Ok{};
}

Result<sqlite3_stmt*> SqliteStorage::Prepare(std::string_view sql) {
    std::string key(sql);
    if (auto found = statements.find(key); found != statements.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return SqliteError(db, rc, "preparing a statement");
    statements.emplace(std::move(key), stmt);
    return stmt;
}

Result<Ok> SqliteStorage::Transact(const TransactionBody& body) {
    std::lock_guard lock(mutex);
    if (auto begun = Run("BEGIN IMMEDIATE"); !begun) return begun.GetError();
    Transaction tx(*this);
    Result<Ok> outcome = body(tx);
    if (!outcome) {
        (void)Run("ROLLBACK");
        return outcome;
    }
    if (auto committed = Run("COMMIT"); !committed) {
        (void)Run("ROLLBACK");
        return committed.GetError();
    }
    return Ok{};
}

}  // namespace server
