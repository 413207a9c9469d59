// server_games_platform: see the header.
#include "platform/server_games_platform.h"

#include <random>

#include "platform/private_files.h"

namespace platform {

// Answers sign-in from the configuration alone and fetches server codes over HTTP for the
// configured player. Authenticate sets the flag that RequestServerSideAccess tests, so it has to
// come first. A refused or failed code request reaches its callback as an empty string. In the
// constructor api_ must be initialized before config_, because config is moved from last.
ServerGamesPlatform::ServerGamesPlatform(HttpClient& http, engine::MainThreadQueue& queue,
                                         ServerGamesPlatformConfig config)
    : queue_(queue), api_(http, config.baseUrl), config_(std::move(config)) {}

void ServerGamesPlatform::Authenticate(SignInStatusCallback callback) {
    const SignInStatus status =
        config_.playerId.empty() ? SignInStatus::InternalError : SignInStatus::Success;
    authenticated_ = status == SignInStatus::Success;
    queue_.Post([callback = std::move(callback), status] { callback(status); });
}

void ServerGamesPlatform::ManuallyAuthenticate(SignInStatusCallback callback) {
    Authenticate(std::move(callback));
}

void ServerGamesPlatform::RequestServerSideAccess(bool forceRefreshToken, ServerCodeCallback callback) {
    if (!authenticated_) {
        queue_.Post([callback = std::move(callback)] { callback(std::string()); });
        return;
    }
    ApiCall call;
    call.method = "POST";
    call.path = "/v1/dev/playgames/code";
    call.body = nlohmann::json{{"playerId", config_.playerId}, {"displayName", config_.displayName}}.dump();
    api_.Call(std::move(call),
              [alive = std::weak_ptr<int>(alive_), callback = std::move(callback)](ApiReply reply) {
                  if (alive.expired()) return;
                  std::string code;
                  if (reply.Ok() && reply.json.contains("code") && reply.json["code"].is_string())
                      code = reply.json["code"].get<std::string>();
                  callback(std::move(code));
              });
}

std::string ResolveGamesPlayerId(const std::string& configured, const std::string& stateDirectory) {
    // With no state directory an empty configured id is returned as it is, and Authenticate
    // reports InternalError for such an id.
    if (!configured.empty() || stateDirectory.empty()) return configured;
    const std::string path = stateDirectory + "/games_player_id";
    // Trailing newlines and spaces are cut, so "local-ab\n" is read as "local-ab". A file with
    // nothing else in it counts as no id and is written anew.
    if (auto kept = ReadWholeFile(path)) {
        while (!kept->empty() && (kept->back() == '\n' || kept->back() == ' ')) kept->pop_back();
        if (!kept->empty()) return *kept;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string id = "local-";
    // Each draw keeps its low four bits, 0 to 15, as one hex digit: 11 adds 'b'. Sixteen digits
    // carry 64 bits.
    for (int i = 0; i < 16; ++i) id += kHex[random() & 0x0F];
    // When it cannot be kept the id still serves this launch.
    WritePrivateFile(path, id + "\n");
    return id;
}

}  // namespace platform
