// server_games_platform: the games-platform stand-in. The local player is a configured player
// id; server codes come from zedroad-server's development identity provider.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/games_platform.h"
#include "platform/server_api.h"

namespace platform {

struct ServerGamesPlatformConfig {
    std::string baseUrl;
    std::string playerId;  // empty: no local player, sign-in fails
    std::string displayName;
};

class ServerGamesPlatform : public GamesPlatform {
public:
    ServerGamesPlatform(HttpClient& http, engine::MainThreadQueue& queue, ServerGamesPlatformConfig config);

    void Authenticate(SignInStatusCallback callback) override;
    void ManuallyAuthenticate(SignInStatusCallback callback) override;
    void RequestServerSideAccess(bool forceRefreshToken, ServerCodeCallback callback) override;

private:
    engine::MainThreadQueue& queue_;
    ServerApi api_;
    ServerGamesPlatformConfig config_;
    bool authenticated_ = false;
    AliveToken alive_ = MakeAliveToken();
};

// The configured id when given; else the one kept in `stateDirectory`, made and kept there on first use.
std::string ResolveGamesPlayerId(const std::string& configured, const std::string& stateDirectory);

}  // namespace platform
