// PostgreSQL backend of Storage (libpqxx): a small pool of connections, one transaction per
// call, each connection preparing the statements it runs once and reusing them.
// Serialization failures, which CockroachDB reports often under contention, are retried a
// few times; a lost connection is reopened on its next use.
#pragma once

#include <memory>
#include <string>

#include "server/storage/connection_pool.h"
#include "server/storage/storage.h"

namespace server {

class PostgresStorage final : public Storage {
public:
    static Result<std::unique_ptr<PostgresStorage>> Open(const std::string& address, int poolSize);
    ~PostgresStorage() override;

    std::string_view BackendName() const override { return "postgresql"; }
    Result<Ok> Transact(const TransactionBody& body) override;
    Result<Ok> Read(const TransactionBody& body) override;
    StorageUsage Usage() const override { return {pool.Size(), pool.InUse(), 0}; }

private:
    struct Connection;
    class Transaction;

    explicit PostgresStorage(std::string address);
    Result<Ok> Run(const TransactionBody& body, bool readOnly);
    static Result<Ok> RunOnce(Connection& connection, const TransactionBody& body, bool readOnly,
                              bool& retry);

    std::string address;
    ConnectionPool<Connection> pool;  // a null entry is a slot to reconnect
};

}  // namespace server
