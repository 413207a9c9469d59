// Header lookup of a parsed request.
#include "server/http/http_message.h"

#include <strings.h>

namespace server {

namespace {

// Finds headers by scanning the parsed list, comparing lengths before letters because a view need
// not end in a terminator. A missing header and an empty one both read as "", so has_header tells
// them apart.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool HttpRequest::has_header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return true;
    return false;
}

std::string HttpRequest::get_header_value(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return value;
    return "";
}

}  // namespace server
