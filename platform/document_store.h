// document_store: the cloud document database: read a whole document, write a whole document.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

struct ReadResult {
    bool ok = false;
    std::optional<Error> error;
    bool exists = false;
    nlohmann::json fields = nlohmann::json::object();  // the document's fields when it exists
    std::int64_t version = 0;  // the stored version when it exists (0 with no document)
};

// The version a write replaces: 0 means "no document yet"; none replaces any version.
using ExpectedVersion = std::optional<std::int64_t>;

using ReadCallback = std::function<void(ReadResult)>;
using WriteCallback = std::function<void(WriteResult)>;

// Operations on one document complete in the order they were issued: a read issued after a
// write sees that write.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    virtual void Read(const std::string& collection, const std::string& id, ReadCallback callback) = 0;

    // `fields` (a JSON object) replaces the whole document; the value is taken at the call.
    void Write(const std::string& collection, const std::string& id, nlohmann::json fields,
               WriteCallback callback) {
        WriteVersion(collection, id, std::move(fields), std::nullopt, std::move(callback));
    }

    // As Write, but a document whose version is not `expected` is kept and the write completes
    // with `stale` set. On success the result carries the new version.
    virtual void WriteVersion(const std::string& collection, const std::string& id, nlohmann::json fields,
                              ExpectedVersion expected, WriteCallback callback) = 0;
};

}  // namespace platform
