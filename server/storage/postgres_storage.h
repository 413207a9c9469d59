// PostgreSQL backend of Storage (libpqxx): a small pool of connections, one transaction per
// call.  Serialization failures, which CockroachDB reports often under contention, are
// retried a few times; a lost connection is reopened on its next use.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <string>
#include <vector>

#include "server/storage/storage.h"

namespace server {

class PostgresStorage final : public Storage {
public:
    static Result<std::unique_ptr<PostgresStorage>> Open(const std::string& address, int poolSize);
    ~PostgresStorage() override;

    std::string_view BackendName() const override { return "postgresql"; }
    Result<Ok> Transact(const TransactionBody& body) override;

private:
    class Transaction;

    explicit PostgresStorage(std::string address) : address(std::move(address)) {}
    std::unique_ptr<pqxx::connection> Acquire();
    void Release(std::unique_ptr<pqxx::connection> connection);
    Result<Ok> TransactOnce(pqxx::connection& connection, const TransactionBody& body, bool& retry);

    std::string address;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<pqxx::connection>> idle;  // a null entry is a slot to reconnect
};

}  // namespace server
