// The storage interface of the server: a SQL database reached through transactions with
// bound parameters only.  Two backends implement it, SQLite (the embedded default) and
// PostgreSQL (for scale).  The SQL written against it is shared by both, so it keeps to what
// PostgreSQL, CockroachDB and SQLite all run: parameters are written $1, $2, ...
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/result.h"

namespace server {

struct SharedRow;

using SqlValue = std::variant<std::int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

// A value in the text form the databases read back exactly: a double in its shortest form.
std::string SqlValueText(const SqlValue& value);

// One result row; every cell in its text form (a NULL reads as "").
struct SqlRow {
    std::vector<std::string> cells;

    const std::string& Text(std::size_t column) const { return cells.at(column); }
    std::int64_t Int(std::size_t column) const;
};
using SqlRows = std::vector<SqlRow>;

// The statements of one open transaction.
class SqlTransaction {
public:
    virtual ~SqlTransaction() = default;

    // Runs one statement with its parameters bound ($1 is params[0]) and returns its rows.
    virtual Result<SqlRows> Query(std::string_view sql, const SqlParams& params = {}) = 0;

    // Runs one INSERT, UPDATE or DELETE and returns the number of rows it changed.
    virtual Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params = {}) = 0;

    // Runs one statement whose rows are not wanted.
    Result<Ok> Exec(std::string_view sql, const SqlParams& params = {});
};

// The work of one transaction: it commits when this returns Ok and rolls back otherwise
// (the error is handed back to the caller of Transact unchanged).
using TransactionBody = std::function<Result<Ok>(SqlTransaction&)>;

// How busy a storage is, for the metrics.
struct StorageUsage {
    std::size_t connections = 0;       // pooled connections (SQLite: its readers)
    std::size_t connectionsInUse = 0;  // of those, leased now
    std::size_t writesQueued = 0;      // writes waiting for the writer
};

class Storage {
public:
    virtual ~Storage() = default;

    // A glance at the storage's pool and queue; any thread, any time.
    virtual StorageUsage Usage() const { return {}; }

    // "sqlite" or "postgresql".
    virtual std::string_view BackendName() const = 0;

    // Runs body in one transaction.  A unique-key violation surfaces as ErrorKind::Conflict,
    // a lost connection as ErrorKind::Unavailable.
    virtual Result<Ok> Transact(const TransactionBody& body) = 0;

    // Runs body as Transact does, for a write that touches what belongs to `key` (a player's
    // rows under the key of its name, a pair of players' under the pair's; "" for anything,
    // which is Transact): the writes of one key commit in the order they came, and a backend
    // may run other keys' writes beside them.  Writes that touch the same rows under two keys
    // may then meet in a deadlock, which the backend runs again as it does one between two
    // processes; Transact's writes run apart from all keyed ones.
    //
    // With `usual`, the transaction first runs that update of one row, and body only when it
    // changed nothing; usual->changed tells which of the two did the write.  A backend may run
    // the usual updates of many writes as one statement.
    virtual Result<Ok> TransactFor(std::string_view key, const TransactionBody& body,
                                   SharedRow* usual = nullptr);

    // Whether TransactForLater returns before the write is done (it hands the write to a
    // thread of the backend's own); when not, it runs the write as TransactFor does.
    virtual bool WritesLater() const { return false; }

    // Runs a write as TransactFor does and hands its outcome to `done`; key, body and usual
    // must live until then.  A backend that WritesLater returns at once and calls done on its
    // write thread once the write is committed (done must be quick and must not throw).
    using WriteDone = std::function<void(Result<Ok>)>;
    virtual void TransactForLater(std::string_view key, const TransactionBody& body, SharedRow* usual,
                                  WriteDone done) {
        done(TransactFor(key, body, usual));
    }

    // Runs body as a read of committed data that writes nothing (a write in it fails).  Reads
    // do not wait for writers: SQLite serves them on reader connections of their own, beside
    // its single writer.
    virtual Result<Ok> Read(const TransactionBody& body) = 0;
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://...") and brings its schema up
// to date.  poolSize is the number of PostgreSQL connections, and of SQLite's readers (it
// writes through one connection).
Result<std::unique_ptr<Storage>> OpenStorage(const std::string& address, int poolSize);

// The SQLite file of a "sqlite:PATH" address, or "" for any other address.
std::string SqlitePathOf(const std::string& address);

}  // namespace server
