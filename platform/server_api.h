// server_api: JSON calls to zedroad-server shared by the real clients: URL building from
// validated path segments, bearer tokens, and turning error replies into Error values.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace platform {

struct ApiReply {
    int status = 0;
    std::string body;
    nlohmann::json json;         // the parsed body when it was JSON, else null
    std::optional<Error> error;  // transport failure, a 4xx/5xx reply, or an unreadable reply

    bool Ok() const { return !error.has_value(); }
};

using ApiCallback = std::function<void(ApiReply)>;

struct ApiCall {
    std::string method = "GET";
    std::string path;                 // already built with PathFromSegments, starting with "/"
    std::optional<std::string> body;  // sent as application/json
    std::string bearerToken;          // empty: no Authorization header
    std::vector<std::pair<std::string, std::string>> headers;  // further request headers
    bool expectJson = true;  // a 2xx reply that is not JSON becomes an error
};

class ServerApi {
public:
    ServerApi(HttpClient& http, std::string baseUrl);

    void Call(ApiCall call, ApiCallback callback);

    const std::string& BaseUrl() const { return baseUrl_; }

private:
    HttpClient& http_;
    std::string baseUrl_;
};

// "/a/b/c" from segments, each percent-escaped; nullopt when a segment is empty, "." or "..".
std::optional<std::string> PathFromSegments(const std::vector<std::string>& segments);

// Splits "users/abc" on '/' (keeping empty segments so that they are refused by PathFromSegments).
std::vector<std::string> SplitPath(const std::string& path);

Error InvalidArgument(std::string message);

// A token whose weak copies tell a completion whether its owner still lives.
using AliveToken = std::shared_ptr<int>;
inline AliveToken MakeAliveToken() {
    return std::make_shared<int>(0);
}

}  // namespace platform
