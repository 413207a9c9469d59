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
    std::string query;   // what follows '?' in the target, still encoded
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::smatch matches;  // the route pattern's groups over path
    std::string remote_addr;
    int remote_port = 0;

    // Header names compare without regard to case; the first of several wins.
    bool has_header(std::string_view name) const;
    std::string get_header_value(std::string_view name) const;
    // A field of the URL-encoded query ("" when absent or when the query does not decode).
    std::string get_param_value(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;  // beyond the content type

    void set_header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
    }

    void set_content(std::string text, std::string type) {
        body = std::move(text);
        content_type = std::move(type);
    }
};

}  // namespace server
