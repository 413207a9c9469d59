// A request as the route handlers see it and the reply they fill in.  The front parses the
// wire form into HttpRequest and writes HttpResponse back; handlers never see a socket.
#pragma once

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // percent-decoded, without the query
    std::string query;   // what follows the '?', as sent (still encoded); "" when none
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::smatch matches;  // the route pattern's groups over path
    std::string remote_addr;
    int remote_port = 0;

    // Header names compare without regard to case; the first of several wins.
    bool has_header(std::string_view name) const;
    std::string get_header_value(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string content_type;

    void set_content(std::string text, std::string type) {
        body = std::move(text);
        content_type = std::move(type);
    }
};

}  // namespace server
