// http_client: the asynchronous HTTP client interface and URL-encoded form helpers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::string contentType;  // empty: no Content-Type header
};

struct HttpResponse {
    int status = 0;  // 0 when no response arrived
    std::string body;
    std::optional<Error> error;  // transport failure (refused, timeout, bad URL...)
};

using HttpCallback = std::function<void(HttpResponse)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Starts the request; the callback runs later, from the main-thread queue, never inside this call.
    virtual void Request(HttpRequest request, HttpCallback callback) = 0;

    // Advances transfers in flight; the frame loop calls it once per frame. Never blocks.
    virtual void Poll() = 0;

    // POST of `fields` as application/x-www-form-urlencoded.
    void PostForm(const std::string& url, const FormFields& fields, HttpCallback callback);
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string UrlEscape(const std::string& text);

// "name=value&name=value" with names and values escaped.
std::string EncodeForm(const FormFields& fields);

}  // namespace platform
