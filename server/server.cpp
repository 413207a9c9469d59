// Wiring of zedroad-server: storage, secret, services, HTTP listener and its threads.
#include "server/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>

#include "server/auth/accounts.h"
#include "server/auth/dev_identity.h"
#include "server/auth/secret.h"
#include "server/auth/tokens.h"
#include "server/clock.h"
#include "server/documents/document_store.h"
#include "server/http/api_routes.h"
#include "server/http/http_json.h"
#include "server/http/metrics_routes.h"
#include "server/metrics.h"
#include "server/protocol/protocol_routes.h"
#include "server/server_log.h"
#include "server/storage/storage.h"

namespace server {

namespace {

constexpr int kReadTimeoutSeconds = 5;
constexpr int kWriteTimeoutSeconds = 5;
constexpr std::size_t kKeepAliveMaxCount = 1000;
constexpr int kKeepAliveTimeoutSeconds = 5;
constexpr auto kStartWait = std::chrono::seconds(5);

using Clock = std::chrono::steady_clock;

// When the request on this worker thread began, for the request log line.
thread_local Clock::time_point requestStart;

void LogRequest(const ServerLog& log, const httplib::Request& req, const httplib::Response& res) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2fms", ms);
    // Method, path (without the query), status, duration, client: never a header or a body.
    log.Info(req.method + " " + req.path + " " + std::to_string(res.status) + " " + duration + " " +
             req.remote_addr + ":" + std::to_string(req.remote_port));
}

void ConfigureListener(httplib::Server& listener, const ServerOptions& options, const ServerLog& log,
                       const std::vector<Route>& routes) {
    int threads = std::max(1, options.threads);
    listener.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    listener.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the default SO_REUSEPORT would let a second server on the same port
    // share its traffic silently instead of failing to start.
    listener.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    listener.set_read_timeout(kReadTimeoutSeconds, 0);
    listener.set_write_timeout(kWriteTimeoutSeconds, 0);
    listener.set_keep_alive_max_count(kKeepAliveMaxCount);
    listener.set_keep_alive_timeout(kKeepAliveTimeoutSeconds);
    listener.set_payload_max_length(options.maxBodyBytes);
    listener.set_pre_routing_handler([&routes](const httplib::Request& req, httplib::Response& res) {
        requestStart = Clock::now();
        // A POST with no body announced at all is served at once instead of waiting for one.
        if (AnnouncesNoBody(req) && DispatchWithEmptyBody(routes, req, res)) {
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors the listener raises itself (no route, body too large) get the same JSON form.
    listener.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) SendJson(res, res.status, {{"error", DefaultErrorMessage(res.status)}});
    });
    listener.set_logger(
        [&log](const httplib::Request& req, const httplib::Response& res) { LogRequest(log, req, res); });
}

// The local port of a TCP socket of this process, listening or not as asked, or -1 for
// anything else (files, pipes, the other kind of socket).
int LocalTcpPort(int fd, bool listening) {
    int type = 0;
    int accepting = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return -1;
    size = sizeof accepting;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || (accepting != 0) != listening)
        return -1;
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) return -1;
    if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return -1;
}

// Calls act(fd) for each TCP socket of this process on local port `port`, listening or not.
template <class Act>
void ForEachSocketOn(int port, bool listening, Act act) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        if (LocalTcpPort(fd, listening) == port) act(fd);
    }
}

// Gauges of the storage's pool and write queue, and of the connections open on our port.
void CountUse(Metrics& metrics, const Storage& storage, int port) {
    std::string backend = Labels({{"backend", storage.BackendName()}});
    metrics.AddGauge("zedroad_db_pool_connections", "Pooled database connections", backend,
                     [&storage] { return static_cast<double>(storage.Usage().connections); });
    metrics.AddGauge("zedroad_db_pool_connections_in_use", "Pooled database connections leased now", backend,
                     [&storage] { return static_cast<double>(storage.Usage().connectionsInUse); });
    metrics.AddGauge("zedroad_db_write_queue_depth", "Writes waiting for the database writer", backend,
                     [&storage] { return static_cast<double>(storage.Usage().writesQueued); });
    metrics.AddGauge("zedroad_http_open_connections", "Client connections open now", "", [port] {
        int open = 0;
        ForEachSocketOn(port, false, [&open](int) { ++open; });
        return static_cast<double>(open);
    });
}

// The listener listens with a backlog of 5 connections: a burst of clients connecting at
// once overflows it, and the ones dropped wait out a TCP retransmission (a second or more)
// or fail.  Listening again on the bound socket makes the backlog the system's largest.
void WidenListenBacklog(int port) {
    ForEachSocketOn(port, true, [](int fd) { listen(fd, SOMAXCONN); });
}

// A worker that waits on an idle keep-alive connection would hold Stop for the whole
// keep-alive timeout.  Shutting the reading side of the connections accepted on our port
// wakes those waits at once; responses being written are not affected.
void WakeIdleConnections(int port) {
    ForEachSocketOn(port, false, [](int fd) { shutdown(fd, SHUT_RD); });
}

}  // namespace

Server::Server() = default;

Server::~Server() {
    Stop();
}

std::string Server::BaseUrl() const {
    return "http://" + host + ":" + std::to_string(port);
}

Result<std::unique_ptr<Server>> Server::Start(const ServerOptions& options) {
    std::unique_ptr<Server> server(new Server());
    server->metrics = std::make_unique<Metrics>();
    server->log = std::make_unique<ServerLog>(options.logToStderr);
    const ServerLog& log = *server->log;

    auto storage = OpenStorage(options.database, std::max(1, options.threads));
    if (!storage) return storage.GetError();
    server->storage = std::move(storage.Value());

    auto secret = LoadSecret({options.secretFile, SqlitePathOf(options.database)});
    if (!secret) return secret.GetError();
    if (secret->ephemeral) {
        log.Warning(
            "no secret file or ZEDROAD_SERVER_SECRET given: using a secret for this process only; "
            "tokens won't survive a restart");
    }
    server->signer = std::make_unique<TokenSigner>(secret->secret);

    server->accounts = std::make_unique<Accounts>(*server->storage, *server->signer, options.accountsPerHour);
    server->devIdentity = std::make_unique<DevIdentity>(*server->storage, *server->signer);
    server->documents = std::make_unique<DocumentStore>(*server->storage);
    server->context =
        std::make_unique<ApiContext>(ApiContext{*server->accounts, *server->devIdentity, *server->documents,
                                                log, options.devIdentity, [] { return NowSeconds(); }});

    server->listener = std::make_unique<httplib::Server>();
    httplib::Server& listener = *server->listener;
    server->routes = ApiRoutes(*server->context);
    // The game's form protocol at .../mortavel.php, rate-limited per client address.
    for (Route& route :
         protocol::ProtocolRoutes({*server->storage, *server->accounts, log, [] { return NowSeconds(); },
                                   options.rateLimit, server->metrics.get()})) {
        server->routes.push_back(std::move(route));
    }
    server->routes.push_back(MetricsRoute(*server->metrics));
    InstrumentRoutes(server->routes, *server->metrics);
    ConfigureListener(listener, options, log, server->routes);
    InstallRoutes(listener, server->routes);

    server->host = options.host;
    if (options.port == 0) {
        server->port = listener.bind_to_any_port(options.host);
    } else {
        server->port = listener.bind_to_port(options.host, options.port) ? options.port : -1;
    }
    if (server->port <= 0) {
        return MakeError(ErrorKind::Unavailable,
                         "cannot listen on " + options.host + ":" + std::to_string(options.port));
    }
    WidenListenBacklog(server->port);
    CountUse(*server->metrics, *server->storage, server->port);
    server->listenThread = std::thread([&listener] { listener.listen_after_bind(); });

    // Stop only takes effect once the listener runs, so Start returns when it does.
    auto deadline = Clock::now() + kStartWait;
    while (!listener.is_running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!listener.is_running()) {
        server->Stop();
        return MakeError(ErrorKind::Unavailable, "the HTTP listener did not start");
    }
    log.Info("storage " + std::string(server->storage->BackendName()) +
             ", signing secret: " + secret->origin);
    return server;
}

void Server::Stop() {
    if (listener) listener->stop();
    if (listenThread.joinable()) {
        WakeIdleConnections(port);
        listenThread.join();
    }
}

}  // namespace server
