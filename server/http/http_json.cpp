// JSON replies and request parsing.
#include "server/http/http_json.h"

namespace server {

namespace {
// Builds JSON replies and reads JSON requests for the route handlers. Replies pass through
// SendRawJson, which sets status, body and content type together; SendError and SendJson both end
// there. The parsing functions report bad input as an Invalid error rather than throwing, so a
// handler can pass that error straight to SendError.
constexpr const char* kJsonType = "application/json";
}

void SendJson(HttpResponse& res, int status, const nlohmann::json& body) {
    SendRawJson(res, status, body.dump());
}

void SendRawJson(HttpResponse& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kJsonType);
}

void SendError(HttpResponse& res, const Error& error, const ServerLog& log) {
    std::string message = error.message;
    // These two kinds go to the log in full while the client gets a fixed text; other kinds send
    // their own message.
    if (error.kind == ErrorKind::Internal || error.kind == ErrorKind::Unavailable) {
        log.Error(error.message);
        message = error.kind == ErrorKind::Unavailable ? "storage unavailable" : "internal error";
    }
    SendJson(res, HttpStatusOf(error.kind), {{"error", message}});
}

Result<nlohmann::json> ParseJsonObject(const HttpRequest& req) {
    // With exceptions off, malformed text yields a discarded value instead of a throw, hence the
    // check that follows.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return MakeError(ErrorKind::Invalid, "request body is not valid JSON");
    if (!body.is_object()) return MakeError(ErrorKind::Invalid, "request body must be a JSON object");
    return body;
}

Result<std::string> RequiredString(const nlohmann::json& body, const char* key) {
    auto found = body.find(key);
    // A missing key and a value of another type give the same error; get would throw on a
    // non-string.
    if (found == body.end() || !found->is_string()) {
        return MakeError(ErrorKind::Invalid, std::string("\"") + key + "\" must be a string");
    }
    return found->get<std::string>();
}

std::string BearerToken(const HttpRequest& req) {
    constexpr std::string_view prefix = "Bearer ";
    std::string header = req.get_header_value("Authorization");
    // The <= also turns away a header that is just the prefix, so an empty token and no token look
    // alike. "Bearer abc" has 10 characters, more than 7, and gives "abc".
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return "";
    return header.substr(prefix.size());
}

std::string DefaultErrorMessage(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 413:
            return "request body too large";
        case 414:
            return "request URI too long";
        default:
            return "request failed";
    }
}

}  // namespace server
