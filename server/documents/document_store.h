// Player documents and realtime records.  A document is one JSON object stored whole under
// (collection, id), with a version that every write raises by one (the first write makes
// version 1); a write may name the version it replaces and is refused when another write came
// first.  A record is raw JSON text stored whole under a path such as "users/<uid>".  Every
// write replaces what was there in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server {

inline constexpr std::size_t kMaxIdLength = 128;

// A stored document and its version.
struct VersionedDocument {
    std::string body;
    std::int64_t version = 0;
};

// The version a write expects to replace: 0 means "no document yet".
using ExpectedVersion = std::optional<std::int64_t>;

class DocumentStore {
public:
    explicit DocumentStore(Storage& storage) : storage(storage) {}

    // Non-empty, at most 128 characters of [A-Za-z0-9_-].
    static bool IsValidId(std::string_view id);
    // The collections that exist: "players".
    static bool IsKnownCollection(std::string_view collection);

    // The stored JSON text, or nullopt when there is none.
    Result<std::optional<std::string>> GetDocument(const std::string& collection, const std::string& id);
    Result<std::optional<VersionedDocument>> GetVersionedDocument(const std::string& collection,
                                                                  const std::string& id);
    // The new version. With `expected` set, a document whose version differs (or a document that
    // exists when 0 is expected) is left alone and the write fails with Conflict.
    Result<std::int64_t> PutDocument(const std::string& collection, const std::string& id,
                                     const std::string& json, std::int64_t now,
                                     ExpectedVersion expected = std::nullopt);

    Result<std::optional<std::string>> GetRecord(const std::string& path);
    Result<Ok> PutRecord(const std::string& path, const std::string& json, std::int64_t now);

private:
    static Error StaleWrite(std::int64_t current);
    Result<std::optional<std::string>> ReadOne(std::string_view sql, const SqlParams& params);
    Storage& storage;
};

}  // namespace server
