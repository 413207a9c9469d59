// server_api: see the header.
#include "platform/server_api.h"

namespace platform {

namespace {

// Prefers the text in the reply's "error" member and falls back to the raw body, which keeps a
// plain-text or HTML answer visible in the message.
std::string ServerMessage(const ApiReply& reply) {
    if (reply.json.is_object() && reply.json.contains("error") && reply.json["error"].is_string())
        return reply.json["error"].get<std::string>();
    return reply.body;
}

}  // namespace

ServerApi::ServerApi(HttpClient& http, std::string baseUrl) : http_(http), baseUrl_(std::move(baseUrl)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

// Builds the request, then sorts the answer into transport failure, HTTP error, unreadable reply
// or success. The callback runs once on each of these paths.
void ServerApi::Call(ApiCall call, ApiCallback callback) {
    HttpRequest request;
    request.method = call.method;
    request.url = baseUrl_ + call.path;
    if (call.body) {
        request.body = std::move(*call.body);
        request.contentType = "application/json";
    }
    if (!call.bearerToken.empty())
        request.headers.emplace_back("Authorization", "Bearer " + call.bearerToken);
    request.headers.emplace_back("Accept", "application/json");
    for (auto& header : call.headers) request.headers.push_back(std::move(header));

    const bool expectJson = call.expectJson;
    // The lambda captures no pointer to this object, so a reply can still be handled after the
    // ServerApi is gone.
    http_.Request(std::move(request), [callback = std::move(callback), expectJson](HttpResponse response) {
        ApiReply reply;
        reply.status = response.status;
        reply.body = std::move(response.body);
        // Without a response there is nothing to parse, so json stays null and status keeps the
        // value the client gave.
        if (response.error) {
            reply.error = std::move(response.error);
            callback(std::move(reply));
            return;
        }
        reply.json = nlohmann::json::parse(reply.body, nullptr, false);
        // A discarded value is replaced by plain null, so callers can test json without knowing
        // about parse failures.
        if (reply.json.is_discarded()) reply.json = nullptr;
        if (reply.status < 200 || reply.status >= 300) {
            // A 401 with {"error":"unknown refresh token"} becomes "unknown refresh token (HTTP
            // 401)". json is kept as well, so callers can still inspect the answer.
            reply.error = Error{
                "ServerError", ServerMessage(reply) + " (HTTP " + std::to_string(reply.status) + ")", {}};
        } else if (expectJson && !reply.json.is_object()) {
            reply.error = Error{"ProtocolError", "the server's reply is not a JSON object", {}};
        }
        callback(std::move(reply));
    });
}

std::optional<std::string> PathFromSegments(const std::vector<std::string>& segments) {
    std::string path;
    for (const std::string& segment : segments) {
        // Escaping leaves dots unchanged, so "." and ".." must be refused here or they could alter
        // the path. A slash inside a segment is escaped and cannot add a level.
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        path += '/';
        path += UrlEscape(segment);
    }
    return path;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // On the last segment slash is npos and the count is huge, but substr stops at the end.
        // "users//x" gives "users", "" and "x"; an empty path gives one empty segment.
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

Error InvalidArgument(std::string message) {
    return Error{"InvalidArgument", std::move(message), {}};
}

}  // namespace platform
