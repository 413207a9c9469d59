// PostgreSQL backend of Storage (libpqxx).  Reads run on a small pool of connections, one
// read per call, leased at its first statement (a read answered from memory takes none).
// Writes go through WriteLanes: a write keyed by its player goes to the lane of that player,
// each lane a queue with a write connection of its own, so the lanes' statements run side
// by side and one lane's commit does not hold up the others; the writes queued on a lane
// while it is busy are run one after the other in one transaction and committed together, so
// one durable commit (one flush of the log) serves them all, and each is answered once that
// commit is done.  Unkeyed writes run on a connection of their own while no lane runs.  Each
// connection prepares the statements it runs once and reuses them.  Serialization failures
// and deadlocks, which CockroachDB and several server processes over one database can meet
// under contention, are retried a few times; a lost connection is reopened on its next use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/storage/connection_pool.h"
#include "server/storage/storage.h"
#include "server/storage/write_lanes.h"

namespace server {

class PostgresStorage final : public Storage {
public:
    static Result<std::unique_ptr<PostgresStorage>> Open(const std::string& address, int poolSize);
    ~PostgresStorage() override;

    std::string_view BackendName() const override { return "postgresql"; }
    Result<Ok> Transact(const TransactionBody& body) override;
    Result<Ok> TransactFor(std::string_view key, const TransactionBody& body, SharedRow* usual) override;
    bool WritesLater() const override { return true; }
    void TransactForLater(std::string_view key, const TransactionBody& body, SharedRow* usual,
                          WriteDone done) override;
    Result<Ok> Read(const TransactionBody& body) override;
    StorageUsage Usage() const override;

private:
    struct Connection;
    class Transaction;

    explicit PostgresStorage(std::string address);
    // The connection in `slot`, opened again when it is missing or was lost.
    Result<Connection*> Connected(std::unique_ptr<Connection>& slot);
    static Result<Ok> RunOnce(const std::function<Result<Connection*>()>& source, const TransactionBody& body,
                              bool& retry);
    void WriteBatch(std::size_t connection, const WriteQueue::Batch& batch, WriteQueue::Turn& turn);
    // Runs the pending writes in one transaction; see the definition for what it leaves in
    // `pending`.
    bool RunBatch(Connection& connection, WriteQueue::Batch& pending, WriteQueue::Turn& turn, bool& retry,
                  bool& sharing);

    std::string address;
    ConnectionPool<Connection> pool;                   // readers; a null entry is a slot to reconnect
    std::vector<std::unique_ptr<Connection>> writers;  // one per write thread
    std::unique_ptr<WriteLanes> writes;                // the only user of writers
};

}  // namespace server
