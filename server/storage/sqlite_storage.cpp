// SQLite backend of Storage.
#include "server/storage/sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <vector>

#include "server/storage/statement_cache.h"

namespace server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// The writer keeps the pages it changes in memory: an upload touches the table and three
// indexes, and re-reading those from the file cost as much as the writing.
constexpr int kWriterCacheKiB = 64 * 1024;
// WAL frames (4 KiB pages) after which the checkpoint thread copies the WAL into the database
// file, and after which the writer starts the WAL file over (so it stays near 120 MiB at
// most).  Copying seldom copies a page changed many times once, and syncs less often.
constexpr int kCheckpointFrames = 4000;
constexpr int kRestartFrames = 30000;
constexpr int kRestartWaitMs = 50;
// The most writes committed together.
constexpr std::size_t kMaxBatch = 64;
// How long the write thread looks for more writes before it sleeps: a few times what a
// client takes from one answer to its next request under load (a sleeping writer wakes with
// cold caches), and short enough not to burn a core between the writes of a lighter load.
constexpr auto kWriterLook = std::chrono::microseconds(500);
// How long a queued write looks for its commit before it sleeps: a little longer than the
// batch being written and its own take under load.
constexpr auto kCommitLook = std::chrono::microseconds(300);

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
        // SQLite counts its memory under one process-wide mutex by default, which every
        // allocation of every connection takes: with readers on many threads that mutex, not
        // the reading, is the limit.  This must be set before SQLite starts (else it is
        // refused, harmlessly).
        static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        (void)configured;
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
            const SqlValue& value = params[i];
            int rc = std::holds_alternative<std::int64_t>(value)
                         ? sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(value))
                     : std::holds_alternative<double>(value)
                         ? sqlite3_bind_double(stmt, index, std::get<double>(value))
                         : sqlite3_bind_text(stmt, index, std::get<std::string>(value).data(),
                                             static_cast<int>(std::get<std::string>(value).size()),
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

    // Runs one INSERT, UPDATE or DELETE and returns the number of rows it changed.
    Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params) {
        auto rows = Query(sql, params);
        if (!rows) return rows.GetError();
        return static_cast<std::int64_t>(sqlite3_changes64(db));
    }

    // Runs body between `begin` and COMMIT; rolls back when it fails.
    Result<Ok> RunTransaction(std::string_view begin, const TransactionBody& body);

    // Ends the open transaction: commits when outcome is Ok, else rolls back.
    Result<Ok> Finish(Result<Ok> outcome);

    sqlite3* Handle() const { return db; }
    bool InTransaction() const { return sqlite3_get_autocommit(db) == 0; }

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

    Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params) override {
        return connection.ExecCount(sql, params);
    }

private:
    Connection& connection;
};

Result<Ok> SqliteStorage::Connection::RunTransaction(std::string_view begin, const TransactionBody& body) {
    if (auto begun = Query(begin, {}); !begun) return begun.GetError();
    Transaction tx(*this);
    return Finish(body(tx));
}

Result<Ok> SqliteStorage::Connection::Finish(Result<Ok> outcome) {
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

SqliteStorage::~SqliteStorage() {
    writes.reset();
    if (checkpointThread.joinable()) {
        {
            std::lock_guard lock(checkpointMutex);
            stoppingCheckpoints = true;
        }
        checkpointWanted.notify_one();
        checkpointThread.join();
    }
    // The connections close after this; the last one copies what is left of the WAL.
}

// Checkpoints off the writer's path.  A commit only appends to the WAL; the checkpoint
// thread copies the WAL into the database file, with its syncs, beside the writer.  Once the
// WAL is long, the writer itself copies what was appended since, after a commit and while
// the checkpoint thread waits, so that the next write starts the WAL file over instead of
// growing it; it waits a moment for readers still in the WAL, and if one stays (or another
// process checkpoints), the WAL just grows until the next try.
int SqliteStorage::OnWalCommit(void* self, sqlite3* db, const char*, int frames) {
    auto* storage = static_cast<SqliteStorage*>(self);
    std::unique_lock lock(storage->checkpointMutex);
    if (frames + kCheckpointFrames < storage->checkpointAt)
        storage->checkpointAt = kCheckpointFrames;  // started over
    if (storage->restartDue) {
        lock.unlock();
        sqlite3_busy_timeout(db, kRestartWaitMs);
        (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        lock.lock();
        storage->restartDue = false;
    } else if (frames >= storage->checkpointAt) {
        storage->checkpointDue = true;
        storage->checkpointAt = frames + kCheckpointFrames;
    } else {
        return SQLITE_OK;
    }
    lock.unlock();
    storage->checkpointWanted.notify_one();
    return SQLITE_OK;
}

void SqliteStorage::CheckpointWhenDue() {
    std::unique_lock lock(checkpointMutex);
    for (;;) {
        checkpointWanted.wait(lock, [&] { return (checkpointDue && !restartDue) || stoppingCheckpoints; });
        if (stoppingCheckpoints) return;
        checkpointDue = false;
        lock.unlock();
        int logFrames = 0;
        int rc = sqlite3_wal_checkpoint_v2(checkpointer->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                           &logFrames, nullptr);
        lock.lock();
        if (rc == SQLITE_OK && logFrames >= kRestartFrames) restartDue = true;
    }
}

Result<std::unique_ptr<SqliteStorage>> SqliteStorage::Open(const std::string& path, int readers) {
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage());
    auto writer = Connection::Open(path, false);
    if (!writer) return writer.GetError();
    storage->writer = std::move(writer.Value());
    storage->checkpointAt = kCheckpointFrames;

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
    auto cache = storage->writer->Query("PRAGMA cache_size=-" + std::to_string(kWriterCacheKiB), {});
    if (!cache) return cache.GetError();

    for (int i = 0; i < std::max(1, readers); ++i) {
        auto reader = Connection::Open(path, true);
        if (!reader) return reader.GetError();
        storage->readers.Add(std::move(reader.Value()));
    }

    auto checkpointer = Connection::Open(path, false);
    if (!checkpointer) return checkpointer.GetError();
    storage->checkpointer = std::move(checkpointer.Value());
    // A connection takes the file for WAL once it has read it; until then it checkpoints nothing.
    if (auto read = storage->checkpointer->Query("PRAGMA journal_mode=WAL", {}); !read)
        return read.GetError();
    // The hook replaces SQLite's own checkpoints at commit.
    sqlite3_wal_hook(storage->writer->Handle(), OnWalCommit, storage.get());
    storage->checkpointThread = std::thread([raw = storage.get()] { raw->CheckpointWhenDue(); });
    storage->writes = std::make_unique<WriteQueue>(
        WriteQueue::Timing{kMaxBatch, kWriterLook, kCommitLook},
        [raw = storage.get()](const WriteQueue::Batch& batch, WriteQueue::Turn&) { raw->WriteBatch(batch); });
    return storage;
}

// ---- writes: one writer, and the writes that queue for it committed together

// Every write is queued for the write thread; only it touches the writer connection.
Result<Ok> SqliteStorage::Transact(const TransactionBody& body) {
    return writes->Submit(body);
}

// Each write of a batch runs in a savepoint of its own, so a failed one is undone alone and
// keeps its own error.  A failure of the whole transaction fails every write of the batch
// (those not run yet too).
void SqliteStorage::WriteBatch(const WriteQueue::Batch& batch) {
    if (batch.size() == 1) {
        batch.front()->outcome = writer->RunTransaction("BEGIN IMMEDIATE", *batch.front()->body);
        return;
    }
    auto failAll = [&](const Error& error) {
        (void)writer->Query("ROLLBACK", {});  // fails harmlessly when SQLite rolled back already
        for (WriteQueue::Write* write : batch) {
            if (write->outcome) write->outcome = error;
        }
    };
    if (auto begun = writer->Query("BEGIN IMMEDIATE", {}); !begun) return failAll(begun.GetError());
    Transaction tx(*writer);
    for (WriteQueue::Write* write : batch) {
        if (auto saved = writer->Query("SAVEPOINT batched_write", {}); !saved)
            return failAll(saved.GetError());
        write->outcome = (*write->body)(tx);
        if (!writer->InTransaction()) {
            // A full disk or an I/O error can make SQLite roll the whole transaction back.
            return failAll(MakeError(ErrorKind::Unavailable, "SQLite rolled the transaction back"));
        }
        if (!write->outcome) (void)writer->Query("ROLLBACK TO batched_write", {});
        if (auto released = writer->Query("RELEASE batched_write", {}); !released)
            return failAll(released.GetError());
    }
    if (auto committed = writer->Query("COMMIT", {}); !committed) failAll(committed.GetError());
}

// ---- reads

// A read that leases a reader connection and begins at its first statement, so a body that
// finds all it needs in memory costs nothing here.
class SqliteStorage::LazyRead final : public SqlTransaction {
public:
    explicit LazyRead(ConnectionPool<Connection>& readers) : readers(readers) {}

    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        auto connection = Begun();
        if (!connection) return connection.GetError();
        return (*connection)->Query(sql, params);
    }

    Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params) override {
        auto connection = Begun();
        if (!connection) return connection.GetError();
        return (*connection)->ExecCount(sql, params);  // refused: a reader writes nothing
    }

    Result<Ok> Finish(Result<Ok> outcome) { return open ? (*reader)->Finish(std::move(outcome)) : outcome; }

private:
    // The leased reader, in its read transaction from the first statement on.
    Result<Connection*> Begun() {
        if (!reader) {
            reader.emplace(readers.Acquire());
            auto begun = (*reader)->Query("BEGIN", {});
            if (!begun) {
                reader.reset();
                return begun.GetError();
            }
            open = true;
        }
        return reader->Get().get();
    }

    ConnectionPool<Connection>& readers;
    std::optional<ConnectionPool<Connection>::Lease> reader;
    bool open = false;
};

StorageUsage SqliteStorage::Usage() const {
    return {readers.Size(), readers.InUse(), writes ? writes->Waiting() : 0};
}

Result<Ok> SqliteStorage::Read(const TransactionBody& body) {
    LazyRead tx(readers);
    Result<Ok> outcome = body(tx);
    return tx.Finish(std::move(outcome));
}

}  // namespace server
