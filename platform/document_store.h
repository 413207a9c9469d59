// document_store: the cloud document database: read a whole document, write a whole document.
#pragma once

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
};

using ReadCallback = std::function<void(ReadResult)>;
using WriteCallback = std::function<void(WriteResult)>;

// Operations on one document complete in the order they were issued: a read issued after a
// write sees that write.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    virtual void Read(const std::string& collection, const std::string& id, ReadCallback callback) = 0;

    // `fields` (a JSON object) replaces the whole document; the value is taken at the call.
    virtual void Write(const std::string& collection, const std::string& id, nlohmann::json fields,
                       WriteCallback callback) = 0;
};

}  // namespace platform
