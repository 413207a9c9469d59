// launcher: starts a game session the way both programs do: settings, then either the
// configured server, the embedded server (no endpoint configured) or in-memory fakes.
#pragma once

#include <memory>
#include <string>

#include "game/scene/game_session.h"

namespace server {
class Server;
}

namespace app {

struct LaunchOptions {
    std::string configPath;  // --config: overrides content/settings.toml
    std::string
        serverUrl;  // --server: the base address (or full protocol endpoint) of a running zedroad-server
    bool fakeServices = false;  // --offline: in-memory services, nothing leaves the process
};

struct Launch {
    // Declared first so it is stopped last: the quit save still talks to it.
    std::unique_ptr<server::Server> embeddedServer;
    std::unique_ptr<game::GameSession> session;

    Launch();
    Launch(Launch&&) noexcept;
    Launch& operator=(Launch&&) noexcept;
    ~Launch();
};

// The protocol endpoint for a server address: a base address ("http://h:p" or "http://h:p/")
// gets the server's protocol path; an address with a path of its own is kept as it is.
std::string ProtocolEndpoint(const std::string& address);

// Null session with `error` set when the settings or the server are unusable.
Launch StartGame(const LaunchOptions& options, std::string& error);

}  // namespace app
