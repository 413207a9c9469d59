// The fields of a URL-encoded form body (application/x-www-form-urlencoded).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/result.h"

namespace server::protocol {

class UrlForm {
public:
    // Decodes "a=1&b=x%20y": '+' is a space, %XX a byte.  A field named twice keeps its first
    // value.  ErrorKind::Invalid for a broken escape.
    static Result<UrlForm> Parse(std::string_view body);

    // The value of a field, or nullopt when the form does not have it.
    std::optional<std::string> Get(const std::string& name) const;

private:
    std::map<std::string, std::string> fields;
};

}  // namespace server::protocol
