// PostgreSQL backend of Storage.
#include "server/storage/postgres_storage.h"

#include <charconv>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "server/storage/statement_cache.h"

namespace server {

namespace {

constexpr int kSerializationRetries = 3;

Error Unreachable(const std::exception& e) {
    return MakeError(ErrorKind::Unavailable, std::string("PostgreSQL connection failed: ") + e.what());
}

}  // namespace

// ---- a pooled connection and the statements it prepared

struct PostgresStorage::Connection {
    explicit Connection(const std::string& address) : link(address) {}

    pqxx::connection link;
    StatementCache<std::string> prepared;  // SQL text -> the name it is prepared under
};

namespace {

// A parameter as libpq takes it; a double in its shortest form that reads back exactly.
std::string ParameterText(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return error == std::errc() ? std::string(buffer, end) : std::string("0");
    }
    return std::get<std::string>(value);
}

// Plain data statements are prepared once per connection; the rest (schema changes, which
// PostgreSQL cannot prepare) are sent as they are.
bool Preparable(std::string_view sql) {
    for (std::string_view verb : {"SELECT ", "INSERT ", "UPDATE ", "DELETE "}) {
        if (sql.substr(0, verb.size()) == verb) return true;
    }
    return false;
}

}  // namespace

// ---- one transaction, begun at its first statement (a body that finds all it needs in
// memory costs no round trip).  A read runs its statements outside a transaction, each on a
// snapshot of its own as in a READ COMMITTED one, so each costs one round trip; it may only
// run queries.

class PostgresStorage::Transaction final : public SqlTransaction {
public:
    Transaction(Connection& connection, bool readOnly) : connection(connection), readOnly(readOnly) {}

    Result<SqlRows> Query(std::string_view sql, const SqlParams& params) override {
        auto result = Run(sql, params);
        if (!result) return result.GetError();
        SqlRows rows;
        rows.reserve(result->size());
        for (const auto& resultRow : *result) {
            SqlRow row;
            row.cells.reserve(resultRow.size());
            for (const auto& field : resultRow) {
                row.cells.emplace_back(field.is_null() ? std::string()
                                                       : std::string(field.c_str(), field.size()));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    Result<std::int64_t> ExecCount(std::string_view sql, const SqlParams& params) override {
        auto result = Run(sql, params);
        if (!result) return result.GetError();
        return static_cast<std::int64_t>(result->affected_rows());
    }

    void Commit() {
        if (work) work->commit();
        if (read) read->commit();
    }

    void Abort() {
        if (work) work->abort();
        if (read) read->abort();
    }

    bool retryable = false;

private:
    Result<pqxx::result> Run(std::string_view sql, const SqlParams& params) {
        if (readOnly && sql.substr(0, 7) != "SELECT ")
            return MakeError(ErrorKind::Internal, "a read may only run queries");
        // libpq takes every parameter as text; the server infers its type from the column.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& value : params) texts.push_back(ParameterText(value));
        try {
            pqxx::transaction_base& tx = Begin();
            if (!Preparable(sql))
                return tx.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(texts));
            auto found = connection.prepared.find(sql);
            if (found == connection.prepared.end()) {
                std::string name = "s" + std::to_string(connection.prepared.size());
                connection.link.prepare(name, std::string(sql));
                found = connection.prepared.emplace(std::string(sql), name).first;
            }
            return tx.exec_prepared(found->second, pqxx::prepare::make_dynamic_params(texts));
        } catch (const pqxx::serialization_failure& e) {
            retryable = true;
            return MakeError(ErrorKind::Unavailable, std::string("transaction conflict: ") + e.what());
        } catch (const pqxx::unique_violation& e) {
            return MakeError(ErrorKind::Conflict, e.what());
        } catch (const pqxx::broken_connection& e) {
            return Unreachable(e);
        } catch (const std::exception& e) {
            return MakeError(ErrorKind::Internal, std::string("PostgreSQL: ") + e.what());
        }
    }

    pqxx::transaction_base& Begin() {
        if (readOnly) {
            if (!read) read.emplace(connection.link);
            return *read;
        }
        if (!work) work.emplace(connection.link);
        return *work;
    }

    Connection& connection;
    bool readOnly;
    std::optional<pqxx::work> work;
    std::optional<pqxx::nontransaction> read;
};

// ---- pool

PostgresStorage::PostgresStorage(std::string address) : address(std::move(address)) {}
PostgresStorage::~PostgresStorage() = default;

Result<std::unique_ptr<PostgresStorage>> PostgresStorage::Open(const std::string& address, int poolSize) {
    std::unique_ptr<PostgresStorage> storage(new PostgresStorage(address));
    // The first connection is opened now, so a wrong address is reported at start.
    try {
        storage->pool.Add(std::make_unique<Connection>(address));
    } catch (const std::exception& e) {
        return Unreachable(e);
    }
    for (int i = 1; i < std::max(1, poolSize); ++i) storage->pool.Add(nullptr);
    return storage;
}

Result<Ok> PostgresStorage::RunOnce(Connection& connection, const TransactionBody& body, bool readOnly,
                                    bool& retry) {
    retry = false;
    try {
        Transaction tx(connection, readOnly);
        Result<Ok> outcome = body(tx);
        retry = tx.retryable;
        if (!outcome) {
            tx.Abort();
            return outcome;
        }
        tx.Commit();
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

Result<Ok> PostgresStorage::Run(const TransactionBody& body, bool readOnly) {
    auto lease = pool.Acquire();
    std::unique_ptr<Connection>& connection = lease.Get();
    Result<Ok> outcome = Ok{};
    for (int attempt = 0; attempt <= kSerializationRetries; ++attempt) {
        if (!connection || !connection->link.is_open()) {
            try {
                connection = std::make_unique<Connection>(address);
            } catch (const std::exception& e) {
                connection.reset();
                outcome = Unreachable(e);
                break;
            }
        }
        bool retry = false;
        outcome = RunOnce(*connection, body, readOnly, retry);
        if (!retry) break;
    }
    if (connection && !connection->link.is_open()) connection.reset();
    return outcome;
}

Result<Ok> PostgresStorage::Transact(const TransactionBody& body) {
    return Run(body, false);
}

Result<Ok> PostgresStorage::Read(const TransactionBody& body) {
    return Run(body, true);
}

}  // namespace server
