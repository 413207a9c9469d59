// launcher: see the header.
#include "app/launcher.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "server/server.h"

namespace app {

// Builds a game session from the settings file, the command-line overrides and a protocol path
// added where the address has none. StartGame then uses the configured server, starts an embedded
// one when no endpoint is set, or leaves the server out for fake services. The returned Launch
// owns what was started, and its destructor ends the session before stopping the server. These
// members are defined here because unique_ptr needs the complete server::Server type to delete it.
Launch::Launch() = default;
Launch::Launch(Launch&&) noexcept = default;
Launch& Launch::operator=(Launch&&) noexcept = default;
Launch::~Launch() {
    session.reset();
    if (embeddedServer) embeddedServer->Stop();
}

namespace {

// The origin of a full endpoint address ("http://h:p/x/mortavel.php" -> "http://h:p").
std::string OriginOf(const std::string& url) {
    // Borrows Config's own address parsing, so both places agree on what an origin is.
    game::Config probe;
    probe.serverEndpoint = url;
    return probe.ServerOrigin();
}

constexpr std::string_view kProtocolPath = "/mortavel.php";

}  // namespace

std::string ProtocolEndpoint(const std::string& address) {
    const std::string origin = OriginOf(address);
    if (origin.empty()) return address;  // not an http address: reported by StartGame
    const std::string path = address.substr(origin.size());
    if (path.empty() || path == "/") return origin + std::string(kProtocolPath);
    return address;
}

Launch StartGame(const LaunchOptions& options, std::string& error) {
    Launch launch;
    game::ConfigResult loaded = game::LoadConfig(game::DefaultSettingsPath(), options.configPath);
    if (!loaded.ok) {
        error = "settings: " + loaded.error;
        return launch;
    }
    game::SessionOptions session;
    session.config = std::move(loaded.content);
    if (!options.serverUrl.empty()) session.config.serverEndpoint = options.serverUrl;
    // Runs after the override so that both sources are completed alike. An empty endpoint stays
    // empty, which the embedded-server test below relies on.
    session.config.serverEndpoint = ProtocolEndpoint(session.config.serverEndpoint);

    if (!options.fakeServices) {
        if (session.config.serverEndpoint.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(session.config.dataDir, ec);
            if (ec) {
                error = "cannot create the data directory " + session.config.dataDir + ": " + ec.message();
                return launch;
            }
            std::filesystem::permissions(session.config.dataDir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            server::ServerOptions embedded;
            embedded.host = "127.0.0.1";
            // Port 0 lets the system pick a free port, so the address is known only after the
            // start and is read from BaseUrl.
            embedded.port = 0;
            embedded.database = "sqlite:" + session.config.dataDir + "/zedroad.db";
            embedded.threads = 4;
            embedded.logToStderr = false;
            embedded.devIdentity = true;  // the games-platform and Google sign-in stand-ins
            auto started = server::Server::Start(embedded);
            if (!started) {
                error = "the game's own server could not start: " + started.GetError().message;
                return launch;
            }
            launch.embeddedServer = std::move(started.Value());
            session.config.serverEndpoint = launch.embeddedServer->BaseUrl() + std::string(kProtocolPath);
        }
        // Taken last, so it covers the embedded server's address as well as a configured one.
        session.serverOrigin = OriginOf(session.config.serverEndpoint);
        if (session.serverOrigin.empty()) {
            error = "the server address '" + session.config.serverEndpoint + "' is not an http:// address";
            return launch;
        }
    }
    launch.session = game::GameSession::Create(std::move(session), error);
    return launch;
}

}  // namespace app
