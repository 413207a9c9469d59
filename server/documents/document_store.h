// Player documents and realtime records.  A document is one JSON object stored whole under
// (collection, id); a record is raw JSON text stored whole under a path such as
// "users/<uid>".  Every write replaces what was there in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server {

inline constexpr std::size_t kMaxIdLength = 128;

class DocumentStore {
public:
    explicit DocumentStore(Storage& storage) : storage(storage) {}

    // Non-empty, at most 128 characters of [A-Za-z0-9_-].
    static bool IsValidId(std::string_view id);
    // The collections that exist: "players".
    static bool IsKnownCollection(std::string_view collection);

    // The stored JSON text, or nullopt when there is none.
    Result<std::optional<std::string>> GetDocument(const std::string& collection, const std::string& id);
    Result<Ok> PutDocument(const std::string& collection, const std::string& id, const std::string& json,
                           std::int64_t now);

    Result<std::optional<std::string>> GetRecord(const std::string& path);
    Result<Ok> PutRecord(const std::string& path, const std::string& json, std::int64_t now);

private:
    Result<std::optional<std::string>> ReadOne(std::string_view sql, const SqlParams& params);
    Storage& storage;
};

}  // namespace server
