// The fields of a URL-encoded form body (application/x-www-form-urlencoded).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/result.h"

namespace server::protocol {

class UrlForm {
public:
    // Decodes "a=1&b=x%20y": '+' is a space, %XX a byte.  A field named twice keeps its first
    // value.  ErrorKind::Invalid for a broken escape.
    static Result<UrlForm> Parse(std::string_view body);

    // The value of a field, or nullopt when the form does not have it.
    std::optional<std::string> Get(const std::string& name) const;

    // The same without a copy: the view lives as long as this form and is not changed by a move.
    std::optional<std::string_view> Find(std::string_view name) const;

private:
    // One field: its decoded name at `offset` in text_, its decoded value right after it.
    struct Entry {
        std::size_t offset;
        std::size_t nameSize;
        std::size_t valueSize;
    };

    // Every decoded name and value in one buffer and the fields in the order sent, so a form
    // costs two allocations whatever its size.  Offsets, not views, keep a moved form valid.
    std::string text_;
    std::vector<Entry> entries_;
};

}  // namespace server::protocol
