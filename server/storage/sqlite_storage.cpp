// SQLite backend of Storage.
#include "server/storage/sqlite_storage.h"

#include <sqlite3.h>

#include <charconv>
#include <vector>

#include "server/storage/statement_cache.h"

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

// ---- one connection and its prepared statements

class SqliteStorage::Connection {
public:
    // A connection to the file; a reader refuses every write (query_only).
    static Result<std::unique_ptr<Connection>> Open(const std::string& path, bool reader) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        std::unique_ptr<Connection> connection(new Connection(db));
        if (rc != SQLITE_OK) {
            return MakeError(
                ErrorKind::Unavailable,
                "cannot open SQLite database: " + std::string(db ? sqlite3_errmsg(db) : "out of memory"));
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (reader) {
            if (auto set = connection->Query("PRAGMA query_only=ON", {}); !set) return set.GetError();
        }
        return connection;
    }

    ~Connection() {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement.stmt);
        sqlite3_close(db);
    }

    // Runs one statement with its parameters bound ($1 is params[0]) and returns its rows.
    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) {
        auto prepared = Prepare(sql);
        if (!prepared) return prepared.GetError();
        sqlite3_stmt* stmt = (*prepared)->stmt;
        const std::vector<int>& slots = (*prepared)->slots;
        sqlite3_clear_bindings(stmt);
        for (std::size_t i = 0; i < params.size() && i < slots.size(); ++i) {
            int index = slots[i];
            if (index == 0) continue;
            int rc = std::holds_alternative<std::int64_t>(params[i])
                         ? sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(params[i]))
                         : sqlite3_bind_text(stmt, index, std::get<std::string>(params[i]).data(),
                                             static_cast<int>(std::get<std::string>(params[i]).size()),
                                             SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) return SqliteError(db, rc, "binding a parameter");
        }

        SqlRows rows;
        int columns = sqlite3_column_count(stmt);
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                Error error = SqliteError(db, rc, "running a statement");
                sqlite3_reset(stmt);
                return error;
            }
            SqlRow row;
            row.cells.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                int size = sqlite3_column_bytes(stmt, c);
                row.cells.emplace_back(text ? std::string(text, size) : std::string());
            }
            rows.push_back(std::move(row));
        }
        // A statement left unreset would keep a reader's snapshot open.
        sqlite3_reset(stmt);
        return rows;
    }

    // Runs body between `begin` and COMMIT; rolls back when it fails.
    Result<Ok> RunTransaction(std::string_view begin, const TransactionBody& body);

private:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        std::vector<int> slots;  // slots[i]: the bind index of $(i+1), 0 when the SQL lacks it
    };

    explicit Connection(sqlite3* db) : db(db) {}

    Result<Statement*> Prepare(std::string_view sql) {
        if (auto found = statements.find(sql); found != statements.end()) return &found->second;
        Statement statement;
        int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement.stmt, nullptr);
        if (rc != SQLITE_OK) return SqliteError(db, rc, "preparing a statement");
        // The shared SQL names its parameters $1, $2, ...; SQLite numbers them by first use.
        int count = sqlite3_bind_parameter_count(statement.stmt);
        for (int index = 1; index <= count; ++index) {
            const char* name = sqlite3_bind_parameter_name(statement.stmt, index);
            std::size_t number = 0;
            if (!name || name[0] != '$') continue;
            std::string_view digits(name + 1);
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (number == 0) continue;
            if (statement.slots.size() < number) statement.slots.resize(number, 0);
            statement.slots[number - 1] = index;
        }
        return &statements.emplace(std::string(sql), std::move(statement)).first->second;
    }

    sqlite3* db;
    StatementCache<Statement> statements;
};

// ---- one transaction on a connection

class SqliteStorage::Transaction final : public SqlTransaction {
public:
    explicit Transaction(Connection& connection) : connection(connection) {}

    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        return connection.Query(sql, params);
    }

private:
    Connection& connection;
};

Result<Ok> SqliteStorage::Connection::RunTransaction(std::string_view begin, const TransactionBody& body) {
    if (auto begun = Query(begin, {}); !begun) return begun.GetError();
    Transaction tx(*this);
    Result<Ok> outcome = body(tx);
    if (outcome) {
        auto committed = Query("COMMIT", {});
        if (committed) return Ok{};
        outcome = committed.GetError();
    }
    (void)Query("ROLLBACK", {});  // fails harmlessly when SQLite rolled back already
    return outcome;
}

// ---- the storage

SqliteStorage::SqliteStorage() = default;
SqliteStorage::~SqliteStorage() = default;

Result<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::string& path, int readers) {
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage());
    auto writer = Connection::Open(path, false);
    if (!writer) return writer.GetError();
    storage->writer = std::move(writer.Value());

    // WAL is asked for; SQLite answers with the mode it actually uses.
    auto mode = storage->writer->Query("PRAGMA journal_mode=WAL", {});
    if (!mode) return mode.GetError();
    storage->journalMode = mode->empty() ? std::string() : mode->front().Text(0);
    if (storage->journalMode != "wal") {
        return MakeError(ErrorKind::Unavailable,
                         "SQLite did not switch to WAL mode (journal mode \"" + storage->journalMode + "\")");
    }
    // A commit is in the WAL file when COMMIT returns, so a crash of the process loses nothing
    // committed; the file is synced at checkpoints (a power cut may undo the commits since).
    if (auto sync = storage->writer->Query("PRAGMA synchronous=NORMAL", {}); !sync) return sync.GetError();

    for (int i = 0; i < std::max(1, readers); ++i) {
        auto reader = Connection::Open(path, true);
        if (!reader) return reader.GetError();
        storage->readers.Add(std::move(reader.Value()));
    }
    return storage;
}

Result<Ok> SqliteStorage::Transact(const TransactionBody& body) {
    std::lock_guard lock(writerMutex);
    return writer->RunTransaction("BEGIN IMMEDIATE", body);
}

Result<Ok> SqliteStorage::Read(const TransactionBody& body) {
    auto reader = readers.Acquire();
    return reader->RunTransaction("BEGIN", body);
}

}  // namespace server
