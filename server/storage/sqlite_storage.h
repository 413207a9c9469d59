// SQLite backend of Storage: one connection in WAL mode, shared under a mutex, with the
// prepared statements kept for reuse.  Every transaction is BEGIN IMMEDIATE ... COMMIT, so a
// write is all there or not at all, even if the process dies in the middle of it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/storage/storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteStorage final : public Storage {
public:
    static Result<std::unique_ptr<SqliteStorage>> Open(const std::string& path);
    ~SqliteStorage() override;

    std::string_view BackendName() const override { return "sqlite"; }
    Result<Ok> Transact(const TransactionBody& body) override;

    // The journal mode SQLite reported when asked for WAL ("wal").
    const std::string& JournalMode() const { return journalMode; }

private:
    class Transaction;

    explicit SqliteStorage(sqlite3* db) : db(db) {}
    Result<Ok> Run(std::string_view sql);
    Result<sqlite3_stmt*> Prepare(std::string_view sql);

    sqlite3* db;
    std::string journalMode;
    std::mutex mutex;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

}  // namespace server
