// Storage address parsing and the shared parts of the SQL interface.
#include "server/storage/storage.h"

#include <charconv>

#include "server/storage/migrations.h"
#include "server/storage/postgres_storage.h"
#include "server/storage/shared_update.h"
#include "server/storage/sqlite_storage.h"

namespace server {

// A column past the end of the row throws from at(). Parsing stops at the first character that is
// no digit, so "12.7" reads as 12, while a NULL (""), other text or a number too big for 64 bits
// leaves the 0 set here.
std::int64_t SqlRow::Int(std::size_t column) const {
    const std::string& text = cells.at(column);
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string SqlValueText(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        // The shortest form of a double takes at most 24 characters, such as
        // -2.2250738585072014e-308, so 32 always hold it.
        char buffer[32];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
        return error == std::errc() ? std::string(buffer, end) : std::string("0");
    }
    return std::get<std::string>(value);
}

Result<Ok> SqlTransaction::Exec(std::string_view sql, const SqlParams& params) {
    auto rows = Query(sql, params);
    if (!rows) return rows.GetError();
    return Ok{};
}

Result<Ok> Storage::TransactFor(std::string_view key, const TransactionBody& body, SharedRow* usual) {
    (void)key;
    if (!usual) return Transact(body);
    // The usual update and body share one transaction, so a failure in either undoes both. The
    // lambda holds body by reference, so it must run before this call returns.
    return Transact([&](SqlTransaction& tx) { return RunUsualThenBody(tx, usual, body); });
}

std::string SqlitePathOf(const std::string& address) {
    constexpr std::string_view prefix = "sqlite:";
    // rfind from position 0 tests only the start of the address. "sqlite:data.db" gives "data.db";
    // a bare "sqlite:" gives "", which OpenStorage then refuses as Invalid.
    if (address.rfind(prefix, 0) != 0) return "";
    return address.substr(prefix.size());
}

Result<std::unique_ptr<Storage>> OpenStorage(const std::string& address, int poolSize) {
    std::unique_ptr<Storage> storage;
    if (std::string path = SqlitePathOf(address); !path.empty()) {
        auto opened = SqliteStorage::Open(path, poolSize);
        if (!opened) return opened.GetError();
        storage = std::move(opened.Value());
    } else if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        auto opened = PostgresStorage::Open(address, poolSize);
        if (!opened) return opened.GetError();
        storage = std::move(opened.Value());
    } else {
        return MakeError(ErrorKind::Invalid, "database address must be sqlite:PATH or postgresql://...");
    }
    // The schema is brought up to date before the caller gets the storage; if that fails, the
    // storage is destroyed here.
    if (auto migrated = Migrate(*storage); !migrated) return migrated.GetError();
    return storage;
}

}  // namespace server
