// SQLite backend of Storage, in WAL mode: one writer connection shared under a mutex, and a
// pool of reader connections, so reads run beside the writer on their own snapshots instead
// of queuing for it.  Every connection keeps its prepared statements for reuse.  A write is
// BEGIN IMMEDIATE ... COMMIT, so it is all there or not at all, even if the process dies in
// the middle of it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "server/storage/connection_pool.h"
#include "server/storage/storage.h"

namespace server {

class SqliteStorage final : public Storage {
public:
    // Opens (or creates) the database file with `readers` reader connections (at least one).
    static Result<std::unique_ptr<SqliteStorage>> Open(const std::string& path, int readers = 1);
    ~SqliteStorage() override;

    std::string_view BackendName() const override { return "sqlite"; }
    Result<Ok> Transact(const TransactionBody& body) override;
    Result<Ok> Read(const TransactionBody& body) override;

    // The journal mode SQLite reported when asked for WAL ("wal").
    const std::string& JournalMode() const { return journalMode; }

private:
    class Connection;
    class Transaction;

    SqliteStorage();

    std::unique_ptr<Connection> writer;
    std::mutex writerMutex;
    ConnectionPool<Connection> readers;
    std::string journalMode;
};

}  // namespace server
