// SQLite backend of Storage, in WAL mode: one writer connection and a pool of reader
// connections, so reads run beside the writer on their own snapshots instead of queuing for
// it.  A write is BEGIN IMMEDIATE ... COMMIT, so it is all there or not at all, even if the
// process dies in the middle of it.  Writes are written by the write thread of a WriteQueue:
// those arriving while it is busy are committed together, each in a savepoint of its own, and
// each is answered once that commit is done.
// Every connection keeps its prepared statements.  The WAL is copied into the database file
// by a thread of its own, so commits seldom wait for that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/connection_pool.h"
#include "server/storage/storage.h"
#include "server/storage/write_queue.h"

struct sqlite3;

namespace server {

class SqliteStorage final : public Storage {
public:
    // Opens (or creates) the database file with `readers` reader connections (at least one).
    static Result<std::unique_ptr<SqliteStorage>> Open(const std::string& path, int readers = 1);
    ~SqliteStorage() override;

    std::string_view BackendName() const override { return "sqlite"; }
    Result<Ok> Transact(const TransactionBody& body) override;
    Result<Ok> Read(const TransactionBody& body) override;
    StorageUsage Usage() const override;

    // The journal mode SQLite reported when asked for WAL ("wal").
    const std::string& JournalMode() const { return journalMode; }

private:
    class Connection;
    class Transaction;
    class LazyRead;

    SqliteStorage();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);
    void CheckpointWhenDue();

    void WriteBatch(const WriteQueue::Batch& batch);

    std::unique_ptr<Connection> writer;
    std::unique_ptr<WriteQueue> writes;  // the only user of writer
    ConnectionPool<Connection> readers;
    std::string journalMode;

    std::unique_ptr<Connection> checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;  // the WAL has grown: time for the checkpoint thread to copy it
    bool restartDue = false;     // the WAL is long: time for the writer to start it over
    int checkpointAt = 0;        // the WAL frames at which the checkpoint thread copies next
    bool stoppingCheckpoints = false;
    std::thread checkpointThread;
};

}  // namespace server
