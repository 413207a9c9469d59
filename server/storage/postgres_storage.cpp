// PostgreSQL backend of Storage.
#include "server/storage/postgres_storage.h"

#include <pqxx/pqxx>

namespace server {

namespace {

constexpr int kSerializationRetries = 3;

Error Unreachable(const std::exception& e) {
    return MakeError(ErrorKind::Unavailable, std::string("PostgreSQL connection failed: ") + e.what());
}

}  // namespace

// ---- one transaction on a pooled connection

class PostgresStorage::Transaction final : public SqlTransaction {
public:
    explicit Transaction(pqxx::work& work) : work(work) {}

    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        // libpq takes every parameter as text; the server infers its type from the column.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& value : params) {
            texts.push_back(std::holds_alternative<std::int64_t>(value)
                                ? std::to_string(std::get<std::int64_t>(value))
                                : std::get<std::string>(value));
        }
        try {
            pqxx::result result =
                work.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(texts));
            SqlRows rows;
            rows.reserve(result.size());
            for (const auto& resultRow : result) {
                SqlRow row;
                row.cells.reserve(resultRow.size());
                for (const auto& field : resultRow) {
                    row.cells.emplace_back(field.is_null() ? std::string()
                                                           : std::string(field.c_str(), field.size()));
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const pqxx::serialization_failure& e) {
            failed = true;
            retryable = true;
            return MakeError(ErrorKind::Unavailable, std::string("transaction conflict: ") + e.what());
        } catch (const pqxx::unique_violation& e) {
            failed = true;
            return MakeError(ErrorKind::Conflict, e.what());
        } catch (const pqxx::broken_connection& e) {
            failed = true;
            return Unreachable(e);
        } catch (const std::exception& e) {
            failed = true;
            return MakeError(ErrorKind::Internal, std::string("PostgreSQL: ") + e.what());
        }
    }

    bool failed = false;
    bool retryable = false;

private:
    pqxx::work& work;
};

// ---- pool

Result<std::unique_ptr<PostgresStorage>> PostgresStorage::Open(const std::string& address, int poolSize) {
    std::unique_ptr<PostgresStorage> storage(new PostgresStorage(address));
    int size = std::max(1, poolSize);
    // The first connection is opened now, so a wrong address is reported at start.
    try {
        storage->idle.push_back(std::make_unique<pqxx::connection>(address));
    } catch (const std::exception& e) {
        return Unreachable(e);
    }
    for (int i = 1; i < size; ++i) storage->idle.push_back(nullptr);
    return storage;
}

PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<pqxx::connection> PostgresStorage::Acquire() {
    std::unique_lock lock(mutex);
    available.wait(lock, [&] { return !idle.empty(); });
    auto connection = std::move(idle.back());
    idle.pop_back();
    return connection;
}

void PostgresStorage::Release(std::unique_ptr<pqxx::connection> connection) {
    {
        std::lock_guard lock(mutex);
        if (connection && !connection->is_open()) connection.reset();
        idle.push_back(std::move(connection));
    }
    available.notify_one();
}

Result<Ok> PostgresStorage::TransactOnce(pqxx::connection& connection, const TransactionBody& body,
                                         bool& retry) {
    retry = false;
    try {
        pqxx::work work(connection);
        Transaction tx(work);
        Result<Ok> outcome = body(tx);
        retry = tx.retryable;
        if (!outcome) {
            work.abort();
            return outcome;
        }
        work.commit();
        return Ok{};
    } catch (const pqxx::serialization_failure& e) {
        retry = true;
        return MakeError(ErrorKind::Unavailable, std::string("transaction conflict: ") + e.what());
    } catch (const pqxx::unique_violation& e) {
        return MakeError(ErrorKind::Conflict, e.what());
    } catch (const pqxx::broken_connection& e) {
        return Unreachable(e);
    } catch (const std::exception& e) {
        return MakeError(ErrorKind::Internal, std::string("PostgreSQL: ") + e.what());
    }
}

Result<Ok> PostgresStorage::Transact(const TransactionBody& body) {
    auto connection = Acquire();
    Result<Ok> outcome = Ok{};
    for (int attempt = 0; attempt <= kSerializationRetries; ++attempt) {
        if (!connection || !connection->is_open()) {
            try {
                connection = std::make_unique<pqxx::connection>(address);
            } catch (const std::exception& e) {
                connection.reset();
                outcome = Unreachable(e);
                break;
            }
        }
        bool retry = false;
        outcome = TransactOnce(*connection, body, retry);
        if (!retry) break;
    }
    Release(std::move(connection));
    return outcome;
}

}  // namespace server
