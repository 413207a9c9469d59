// PostgreSQL backend of Storage.
#include "server/storage/postgres_storage.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <pqxx/pqxx>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/storage/shared_update.h"
#include "server/storage/statement_cache.h"

namespace server {

namespace {

constexpr int kSerializationRetries = 3;
// The most writes committed together.  Kept well below what makes one transaction hold
// locks long enough to stall the other server processes sharing the database.
constexpr std::size_t kMaxBatch = 128;
// Write lanes, each with one connection of its own: the lanes run their batches side by side,
// and one lane's commit holds up none of the others.  (A second connection taking turns on
// each lane, so that a lane's next batch runs while its last commits, gave no more uploads
// and cost more processor time and twice the connections.)  A lane for every eight workers
// (each has at most one write under way, and a lane needs several at once to commit them
// together), at most four: more lanes commit smaller batches side by side, which gave no
// more uploads from 256 players and fewer from 64, cost the database a third more time an
// upload, and take connections that several server processes share.
constexpr std::size_t kWorkersPerLane = 8;
constexpr std::size_t kFewestLanes = 1;
constexpr std::size_t kMostLanes = 4;
constexpr std::size_t kWritersPerLane = 1;
// How long a write thread looks for more writes before it sleeps.  A queued write sleeps at
// once until its commit: a commit waits for the log to reach the disk, longer than a look
// would last, and with a worker waiting on every lane the lookers would keep the write
// threads they wait for from the processor.
constexpr auto kWriterLook = std::chrono::microseconds(300);
constexpr auto kCommitLook = std::chrono::microseconds(0);

// A few milliseconds, longer at each attempt and different for each thread.
std::chrono::microseconds RetryPause(int attempt) {
    thread_local std::minstd_rand random(std::random_device{}());
    return std::chrono::microseconds(attempt * 2000 + static_cast<int>(random() % 3000));
}

Error Unreachable(const std::exception& e) {
    return MakeError(ErrorKind::Unavailable, std::string("PostgreSQL connection failed: ") + e.what());
}

// What an exception from libpqxx means to the storage: the error to report, whether running the
// transaction again may succeed (a conflict or deadlock with another transaction), and whether
// the connection is gone (a commit lost on the way may or may not have reached the database).
struct PostgresFailure {
    Error error;
    bool retryable = false;
    bool connectionLost = false;
};

PostgresFailure ClassifyPostgresFailure(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const pqxx::serialization_failure& e) {
        return {MakeError(ErrorKind::Unavailable, std::string("transaction conflict: ") + e.what()), true};
    } catch (const pqxx::deadlock_detected& e) {
        return {MakeError(ErrorKind::Unavailable, std::string("transaction deadlock: ") + e.what()), true};
    } catch (const pqxx::unique_violation& e) {
        return {MakeError(ErrorKind::Conflict, e.what())};
    } catch (const pqxx::in_doubt_error& e) {
        return {Unreachable(e), false, true};
    } catch (const pqxx::broken_connection& e) {
        return {Unreachable(e), false, true};
    } catch (const std::exception& e) {
        return {MakeError(ErrorKind::Internal, std::string("PostgreSQL: ") + e.what())};
    }
}

}  // namespace

// ---- a connection and the statements it prepared

struct PostgresStorage::Connection {
    explicit Connection(const std::string& address) : link(address) {}

    pqxx::connection link;
    StatementCache<std::string> prepared;  // SQL text -> the name it is prepared under
};

namespace {

bool IsQuery(std::string_view sql) {
    return sql.substr(0, 7) == "SELECT ";
}

// Plain data statements are prepared once per connection; the rest (schema changes, which
// PostgreSQL cannot prepare) are sent as they are.
bool Preparable(std::string_view sql) {
    for (std::string_view verb : {"SELECT ", "INSERT ", "UPDATE ", "DELETE ", "WITH "}) {
        if (sql.substr(0, verb.size()) == verb) return true;
    }
    return false;
}

}  // namespace

// ---- one transaction, begun at its first statement (a body that finds all it needs in
// memory costs no round trip).  A read runs its statements outside a transaction, each on a
// snapshot of its own as in a READ COMMITTED one, so each costs one round trip; it may only
// run queries.  A write transaction may carry several bodies one after the other; it notes
// for the body under way whether it changed rows, and the first statement that failed.  A
// write may also run each statement as a transaction of its own, committed with it: one round
// trip where a transaction costs three.

class PostgresStorage::Transaction final : public SqlTransaction {
public:
    // `source` gives the connection when the first statement runs.
    using ConnectionSource = std::function<Result<Connection*>()>;

    enum class Kind { Read, Write, EachOwn };

    Transaction(ConnectionSource source, Kind kind) : source(std::move(source)), kind(kind) {}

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

    // The outcome of a body that ran on this transaction: a failed statement fails it even
    // when the body went on (PostgreSQL refuses every later statement of the transaction).
    Result<Ok> OutcomeOf(Result<Ok> outcome) const {
        if (outcome && failed) return *failed;
        return outcome;
    }

    // Marks the start of the next body of a batch.
    void BeginBody() { changed = false; }

    // The body under way changed rows, or one of its statements failed: undoing it means
    // rolling the whole transaction back.
    bool MustUndo() const { return changed || failed.has_value(); }

    // The transaction met a serialization failure or a deadlock: it may well succeed again.
    bool Retryable() const { return retryable; }

    void Commit() {
        if (work) work->commit();
        if (read) read->commit();
    }

    void Abort() noexcept {
        try {
            if (work) work->abort();
            if (read) read->abort();
        } catch (const std::exception&) {
            // A lost connection is reopened on its next use.
        }
    }

private:
    Result<pqxx::result> Run(std::string_view sql, const SqlParams& params) {
        if (kind == Kind::Read && !IsQuery(sql))
            return MakeError(ErrorKind::Internal, "a read may only run queries");
        if (failed) return *failed;
        // libpq takes every parameter as text; the server infers its type from the column.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& value : params) texts.push_back(SqlValueText(value));
        if (!connection) {
            auto got = source();
            if (!got) {
                failed = got.GetError();
                return *failed;
            }
            connection = *got;
        }
        try {
            pqxx::result result = Send(sql, texts);
            if (!IsQuery(sql) && result.affected_rows() > 0) changed = true;
            return result;
        } catch (...) {
            PostgresFailure failure = ClassifyPostgresFailure(std::current_exception());
            if (failure.connectionLost) {
                failed = failure.error;
                return *failed;
            }
            return Failed(failure.error.kind, failure.error.message, failure.retryable);
        }
    }

    pqxx::result Send(std::string_view sql, const std::vector<std::string>& texts) {
        pqxx::transaction_base& tx = Begin();
        if (!Preparable(sql))
            return tx.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(texts));
        auto found = connection->prepared.find(sql);
        if (found == connection->prepared.end()) {
            std::string name = "s" + std::to_string(connection->prepared.size());
            connection->link.prepare(name, std::string(sql));
            found = connection->prepared.emplace(std::string(sql), name).first;
        }
        return tx.exec_prepared(found->second, pqxx::prepare::make_dynamic_params(texts));
    }

    Error Failed(ErrorKind kind, std::string message, bool conflict = false) {
        retryable = retryable || conflict;
        failed = MakeError(kind, std::move(message));
        return *failed;
    }

    pqxx::transaction_base& Begin() {
        if (kind != Kind::Write) {
            if (!read) read.emplace(connection->link);
            return *read;
        }
        if (!work) work.emplace(connection->link);
        return *work;
    }

    ConnectionSource source;
    Connection* connection = nullptr;
    Kind kind;
    std::optional<pqxx::work> work;
    std::optional<pqxx::nontransaction> read;  // statements each committed on its own
    bool changed = false;
    bool retryable = false;
    std::optional<Error> failed;
};

// ---- connections

PostgresStorage::PostgresStorage(std::string address) : address(std::move(address)) {}

PostgresStorage::~PostgresStorage() {
    writes.reset();
}

Result<std::unique_ptr<PostgresStorage>> PostgresStorage::Open(const std::string& address, int poolSize) {
    std::unique_ptr<PostgresStorage> storage(new PostgresStorage(address));
    // The first write connection and the first reader are opened now, so a wrong address is
    // reported at start; the others when first used (a quiet server keeps few open).
    const std::size_t lanes = std::clamp(static_cast<std::size_t>(std::max(1, poolSize)) / kWorkersPerLane,
                                         kFewestLanes, kMostLanes);
    const WriteLanes::Shape shape{lanes,
                                  kWritersPerLane,
                                  {kMaxBatch, kWriterLook, kCommitLook},
                                  {kMaxBatch, std::chrono::nanoseconds(0), kCommitLook}};
    storage->writers.resize(WriteLanes::Connections(shape));
    try {
        storage->writers.back() = std::make_unique<Connection>(address);
        storage->pool.Add(std::make_unique<Connection>(address));
    } catch (const std::exception& e) {
        return Unreachable(e);
    }
    for (int i = 1; i < std::max(1, poolSize); ++i) storage->pool.Add(nullptr);
    storage->writes = std::make_unique<WriteLanes>(
        shape, [raw = storage.get()](std::size_t connection, const WriteQueue::Batch& batch,
                                     WriteQueue::Turn& turn) { raw->WriteBatch(connection, batch, turn); });
    return storage;
}

Result<PostgresStorage::Connection*> PostgresStorage::Connected(std::unique_ptr<Connection>& slot) {
    if (slot && slot->link.is_open()) return slot.get();
    try {
        slot = std::make_unique<Connection>(address);
    } catch (const std::exception& e) {
        slot.reset();
        return Unreachable(e);
    }
    return slot.get();
}

// ---- reads, on the pool, leased at the first statement: a read that finds all it needs in
// memory takes no connection

Result<Ok> PostgresStorage::RunOnce(const Transaction::ConnectionSource& source, const TransactionBody& body,
                                    bool& retry) {
    Transaction tx(source, Transaction::Kind::Read);
    Result<Ok> outcome = tx.OutcomeOf(body(tx));
    retry = tx.Retryable();
    if (!outcome) {
        tx.Abort();
        return outcome;
    }
    try {
        tx.Commit();
    } catch (const std::exception& e) {
        return MakeError(ErrorKind::Internal, std::string("PostgreSQL: ") + e.what());
    }
    return Ok{};
}

StorageUsage PostgresStorage::Usage() const {
    return {pool.Size(), pool.InUse(), writes ? writes->Waiting() : 0};
}

Result<Ok> PostgresStorage::Read(const TransactionBody& body) {
    std::optional<ConnectionPool<Connection>::Lease> lease;
    auto source = [&]() -> Result<Connection*> {
        if (!lease) lease.emplace(pool.Acquire());
        return Connected(lease->Get());
    };
    Result<Ok> outcome = Ok{};
    for (int attempt = 0; attempt <= kSerializationRetries; ++attempt) {
        bool retry = false;
        outcome = RunOnce(source, body, retry);
        if (!retry) break;
    }
    return outcome;
}

// ---- writes, in batches on the write connection

Result<Ok> PostgresStorage::Transact(const TransactionBody& body) {
    return writes->Submit({}, body);
}

Result<Ok> PostgresStorage::TransactFor(std::string_view key, const TransactionBody& body, SharedRow* usual) {
    return writes->Submit(key, body, usual);
}

void PostgresStorage::TransactForLater(std::string_view key, const TransactionBody& body, SharedRow* usual,
                                       WriteDone done) {
    writes->SubmitLater(key, body, usual, std::move(done));
}

namespace {

// How a write of a batch ran its usual update.
enum class Usual : char { Apart, Changed, Unchanged };

// Runs, as one statement for each kind of update, the usual updates of the writes of
// `pending` whose key no other write of the batch has (the writes of one key must run in
// turn), in the order of their keys so that two batches take their rows' locks in one order.
// Marks how each write's update went in `how`.
Result<Ok> ShareUsualUpdates(SqlTransaction& tx, const WriteQueue::Batch& pending, std::vector<char>& how) {
    how.assign(pending.size(), static_cast<char>(Usual::Apart));
    std::unordered_map<std::string_view, int> writesOfKey;
    for (const WriteQueue::Write* write : pending) ++writesOfKey[write->key];
    std::vector<std::size_t> shared;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const WriteQueue::Write* write = pending[i];
        if (write->usual && !write->key.empty() && writesOfKey[write->key] == 1) shared.push_back(i);
    }
    std::sort(shared.begin(), shared.end(), [&](std::size_t a, std::size_t b) {
        const SharedUpdate* kindA = pending[a]->usual->update;
        const SharedUpdate* kindB = pending[b]->usual->update;
        return kindA != kindB ? std::less<>()(kindA, kindB) : pending[a]->key < pending[b]->key;
    });
    for (std::size_t first = 0; first < shared.size();) {
        const SharedUpdate* kind = pending[shared[first]]->usual->update;
        std::size_t last = first;
        std::vector<std::pair<std::int64_t, const SqlParams*>> rows;
        for (; last < shared.size() && pending[shared[last]]->usual->update == kind; ++last) {
            SharedRow& row = *pending[shared[last]]->usual;
            row.changed = false;
            how[shared[last]] = static_cast<char>(Usual::Unchanged);
            rows.emplace_back(static_cast<std::int64_t>(shared[last]), &row.values);
        }
        auto changed = tx.Query(kind->Many(), kind->ManyParams(rows));
        if (!changed) return changed.GetError();
        for (const SqlRow& row : *changed) {
            auto i = static_cast<std::size_t>(row.Int(0));
            if (i >= pending.size() || how[i] != static_cast<char>(Usual::Unchanged)) continue;
            how[i] = static_cast<char>(Usual::Changed);
            pending[i]->usual->changed = true;
        }
        first = last;
    }
    return Ok{};
}

}  // namespace

// Runs the writes of `pending` in order in one transaction and commits it, setting each
// write's outcome.  With `sharing`, the usual updates of the writes go first, shared (see
// ShareUsualUpdates) and each shared statement committed on its own: the writes whose rows
// they changed are done and leave `pending`, the others go on in the transaction.  A shared
// statement that fails for another reason than a conflict clears `sharing`, so that the writes
// run again each on its own and each keeps its own error (an update the failed statement may
// have made is made again: it sets the same values).  A body that fails without having changed
// anything is simply left out.
// A body that must be undone (it changed rows and then failed, or a statement of it failed)
// keeps its error and leaves `pending`; the transaction is rolled back and false returned,
// so that the caller runs the others again without it.  A serialization failure or a
// deadlock rolls back too and sets retry, with every write still pending.  True once the
// batch is done with: committed, or failed as a whole.  The turn is passed before the commit.
bool PostgresStorage::RunBatch(Connection& connection, WriteQueue::Batch& pending, WriteQueue::Turn& turn,
                               bool& retry, bool& sharing) {
    auto source = [&]() -> Result<Connection*> { return &connection; };
    std::vector<char> how(pending.size(), static_cast<char>(Usual::Apart));
    if (sharing) {
        Transaction shared(source, Transaction::Kind::EachOwn);
        if (!shared.OutcomeOf(ShareUsualUpdates(shared, pending, how))) {
            shared.Abort();
            retry = shared.Retryable();
            sharing = retry;
            return false;
        }
        shared.Commit();  // nothing left to commit: each statement was
        WriteQueue::Batch rest;
        std::vector<char> restHow;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (how[i] == static_cast<char>(Usual::Changed)) {
                pending[i]->outcome = Ok{};
                continue;
            }
            rest.push_back(pending[i]);
            restHow.push_back(how[i]);
        }
        pending = std::move(rest);
        how = std::move(restHow);
        if (pending.empty()) return true;
    }
    Transaction tx(source, Transaction::Kind::Write);
    WriteQueue::Batch carried;  // the writes this commit carries
    for (std::size_t i = 0; i < pending.size(); ++i) {
        WriteQueue::Write* write = pending[i];
        tx.BeginBody();
        write->outcome = tx.OutcomeOf(how[i] == static_cast<char>(Usual::Unchanged)
                                          ? (*write->body)(tx)
                                          : RunUsualThenBody(tx, write->usual, *write->body));
        if (write->outcome) {
            carried.push_back(write);
        } else if (tx.MustUndo()) {
            tx.Abort();
            retry = tx.Retryable();
            if (!retry) {
                carried.insert(carried.end(), pending.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                               pending.end());
                pending = std::move(carried);
            }
            return false;
        }
    }
    auto failCarried = [&](const Error& error) {
        for (WriteQueue::Write* write : carried) write->outcome = error;
    };
    turn.Pass();
    try {
        tx.Commit();
        pending.clear();
        return true;
    } catch (...) {
        PostgresFailure failure = ClassifyPostgresFailure(std::current_exception());
        failCarried(failure.error);
        // Only a conflict runs again; a commit whose connection was lost may or may not have
        // reached the database, so nothing is run again.
        if (!failure.retryable) return true;
    }
    pending = std::move(carried);
    retry = true;
    return false;
}

void PostgresStorage::WriteBatch(std::size_t connectionIndex, const WriteQueue::Batch& batch,
                                 WriteQueue::Turn& turn) {
    WriteQueue::Batch pending = batch;
    int retries = 0;
    bool sharing = true;
    while (!pending.empty()) {
        turn.Take();
        auto connection = Connected(writers[connectionIndex]);
        if (!connection) {
            for (WriteQueue::Write* write : pending) write->outcome = connection.GetError();
            return;
        }
        bool retry = false;
        const bool shared = sharing;
        if (RunBatch(**connection, pending, turn, retry, sharing)) return;
        if (shared && !sharing) continue;  // the shared statement failed: each on its own
        if (retry && ++retries <= kSerializationRetries) {
            // Run again at once, the batch would take back its first rows before the
            // transaction it lost to goes on, and meet it again in the same circle: the other
            // batches go first for a moment.
            turn.Pass();
            std::this_thread::sleep_for(RetryPause(retries));
            continue;
        }
        if (retry) {
            // Every pending write carries the error of the last attempt, or Ok from a body
            // that was not committed.
            Error error = MakeError(ErrorKind::Unavailable, "transaction conflict: gave up after retries");
            for (WriteQueue::Write* write : pending) {
                if (!write->outcome) error = write->outcome.GetError();
            }
            for (WriteQueue::Write* write : pending) write->outcome = error;
            return;
        }
    }
}

}  // namespace server
