// error: failures of outside services as values, and the plain success/failure result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A failure reported by an outside service. `inner` holds the failures that caused it,
// so a caller can log the whole chain the way an aggregate exception prints itself.
struct Error {
    std::string type;
    std::string message;
    std::vector<Error> inner;

    // "type: message", then " ---> " and the full text of each inner error.
    std::string FullText() const;
};

// An error of `type` with `message`, caused by `cause` when there is one.
Error WrapError(std::string type, std::string message, std::optional<Error> cause = std::nullopt);

// Result of an operation that yields nothing but success or failure (writes).
struct WriteResult {
    bool ok = false;
    bool cancelled = false;
    std::optional<Error> error;
    bool stale = false;        // a versioned write found a newer document (it was kept)
    std::int64_t version = 0;  // the document's version after the write, when known
};

WriteResult WriteSucceeded();
WriteResult WriteFailed(Error error);

}  // namespace platform
