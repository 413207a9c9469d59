// JSON replies, error replies and request parsing shared by every route.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/http/http_message.h"
#include "server/result.h"
#include "server/server_log.h"

namespace server {

void SendJson(HttpResponse& res, int status, const nlohmann::json& body);

// Sends text that is already JSON, unchanged.
void SendRawJson(HttpResponse& res, int status, const std::string& body);

// {"error": message} with the error's status.  Storage and internal failures are logged and
// answered with a general message, so no inner detail reaches the client.
void SendError(HttpResponse& res, const Error& error, const ServerLog& log);

// The request body as a JSON object (ErrorKind::Invalid when it is not one).
Result<nlohmann::json> ParseJsonObject(const HttpRequest& req);

// The text member `key` of a JSON object, or ErrorKind::Invalid naming it.
Result<std::string> RequiredString(const nlohmann::json& body, const char* key);

// The token of an "Authorization: Bearer TOKEN" header, or "".
std::string BearerToken(const HttpRequest& req);

// The error message a status gets when nothing else says more (404, 413, ...).
std::string DefaultErrorMessage(int status);

}  // namespace server
