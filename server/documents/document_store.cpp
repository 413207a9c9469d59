// Player documents and realtime records over Storage.
#include "server/documents/document_store.h"

#include <algorithm>

namespace server {

namespace {

// The statements here bind every value as a numbered parameter, so ids, paths and JSON text never
// become part of the SQL itself.
constexpr std::string_view kSelectDocument = "SELECT body FROM documents WHERE collection = $1 AND id = $2";
constexpr std::string_view kSelectVersionedDocument =
    "SELECT body, version FROM documents WHERE collection = $1 AND id = $2";
// $5 < 0: any version may be replaced. The condition is checked on the row being replaced, so two
// writes naming the same version cannot both succeed.
constexpr std::string_view kUpsertDocument =
    "INSERT INTO documents (collection, id, body, updated_at, version) VALUES ($1, $2, $3, $4, 1) "
    "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body, updated_at = excluded.updated_at, "
    "version = documents.version + 1 WHERE $5 < 0 OR documents.version = $5 RETURNING version";
constexpr std::string_view kSelectVersion = "SELECT version FROM documents WHERE collection = $1 AND id = $2";
constexpr std::string_view kSelectRecord = "SELECT body FROM records WHERE path = $1";
constexpr std::string_view kUpsertRecord =
    "INSERT INTO records (path, body, updated_at) VALUES ($1, $2, $3) "
    "ON CONFLICT (path) DO UPDATE SET body = excluded.body, updated_at = excluded.updated_at";

}  // namespace

// The ASCII ranges are spelled out, so the process locale cannot widen them and bytes above 127
// fail. An id of 128 characters passes, one of 129 or an empty one does not.
bool DocumentStore::IsValidId(std::string_view id) {
    return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

bool DocumentStore::IsKnownCollection(std::string_view collection) {
    return collection == "players";
}

// Runs a query whose first column is the text wanted, in a transaction of its own. No row is a
// success that leaves `body` empty, so callers can tell "nothing stored" from a failed read.
Result<std::optional<std::string>> DocumentStore::ReadOne(std::string_view sql, const SqlParams& params) {
    std::optional<std::string> body;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto rows = tx.Query(sql, params);
        if (!rows) return rows.GetError();
        if (!rows->empty()) body = rows->front().Text(0);
        return Ok{};
    });
    if (!done) return done.GetError();
    return body;
}

Result<std::optional<std::string>> DocumentStore::GetDocument(const std::string& collection,
                                                              const std::string& id) {
    return ReadOne(kSelectDocument, {collection, id});
}

Result<std::optional<VersionedDocument>> DocumentStore::GetVersionedDocument(const std::string& collection,
                                                                             const std::string& id) {
    // Filled inside the transaction and left empty when no row matches. Body and version come from
    // the same row, so the version always belongs to the text returned with it.
    std::optional<VersionedDocument> document;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto rows = tx.Query(kSelectVersionedDocument, {collection, id});
        if (!rows) return rows.GetError();
        if (!rows->empty()) document = VersionedDocument{rows->front().Text(0), rows->front().Int(1)};
        return Ok{};
    });
    if (!done) return done.GetError();
    return document;
}

// The check of the expected version and the write share one transaction. The result is the version
// now stored, or Conflict when the expectation did not hold.
Result<std::int64_t> DocumentStore::PutDocument(const std::string& collection, const std::string& id,
                                                const std::string& json, std::int64_t now,
                                                ExpectedVersion expected) {
    std::int64_t version = 0;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        // Zero needs its own check: the upsert compares version numbers, so by itself it would
        // replace a stored row whose version is 0.
        if (expected && *expected == 0) {
            // "No document yet": any stored one, whatever its version, is newer.
            auto rows = tx.Query(kSelectVersion, {collection, id});
            if (!rows) return rows.GetError();
            if (!rows->empty()) return StaleWrite(rows->front().Int(0));
        }
        // Turns "no expectation" into a negative number, which the upsert's `$5 < 0` accepts for
        // any stored version.
        const std::int64_t condition = expected ? *expected : -1;
        auto rows = tx.Query(kUpsertDocument, {collection, id, json, now, condition});
        if (!rows) return rows.GetError();
        // RETURNING gives no row when the document exists but the WHERE condition rejected the
        // update. With version 5 stored and 4 expected nothing is written, and the version read
        // next, 5, goes into the error.
        if (rows->empty()) {
            auto current = tx.Query(kSelectVersion, {collection, id});
            if (!current) return current.GetError();
            return StaleWrite(current->empty() ? 0 : current->front().Int(0));
        }
        version = rows->front().Int(0);
        return Ok{};
    });
    if (!done) return done.GetError();
    return version;
}

// Conflict is the kind by which the HTTP route recognises a stale write and answers 409; the
// version here reaches the client only as part of the message text.
Error DocumentStore::StaleWrite(std::int64_t current) {
    return MakeError(ErrorKind::Conflict,
                     "the document has changed: its version is now " + std::to_string(current));
}

Result<std::optional<std::string>> DocumentStore::GetRecord(const std::string& path) {
    return ReadOne(kSelectRecord, {path});
}

// Records carry no version, so the last write wins and the only failures are those of the storage.
Result<Ok> DocumentStore::PutRecord(const std::string& path, const std::string& json, std::int64_t now) {
    return storage.Transact([&](SqlTransaction& tx) { return tx.Exec(kUpsertRecord, {path, json, now}); });
}

}  // namespace server
