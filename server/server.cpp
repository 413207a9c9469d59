// Wiring of zedroad-server: storage, secret, services and the HTTP front.
#include "server/server.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "server/auth/accounts.h"
#include "server/auth/dev_identity.h"
#include "server/auth/secret.h"
#include "server/auth/tokens.h"
#include "server/clock.h"
#include "server/documents/document_store.h"
#include "server/http/api_routes.h"
#include "server/http/metrics_routes.h"
#include "server/http/ranking_page.h"
#include "server/metrics.h"
#include "server/protocol/protocol_routes.h"
#include "server/server_log.h"
#include "server/storage/storage.h"

namespace server {

namespace {

constexpr int kMaxIoThreads = 4;

int Cores() {
    // hardware_concurrency may return 0 when the count is unknown; callers still get at least 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Method, path (without the query), status, duration, client: never a header or a body.  The
// log escapes what the client sent, so a decoded CR or LF in the path cannot start a line.
void LogRequest(const ServerLog& log, const HttpRequest& req, int status, double ms) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.2fms", ms);
    // An empty method or path becomes "-", so the line keeps the same fields in the same places.
    log.Info((req.method.empty() ? "-" : req.method) + " " + (req.path.empty() ? "-" : req.path) + " " +
             std::to_string(status) + " " + duration + " " + req.remote_addr + ":" +
             std::to_string(req.remote_port));
}

// Gauges of the storage's pool and write queue, and of the connections the front holds.
void CountUse(Metrics& metrics, const Storage& storage, const HttpFront& front) {
    // The callbacks below hold references, so the storage and the front must outlive any reading
    // of these gauges. Each one asks for the usage by itself, so two gauges may show different
    // moments.
    std::string backend = Labels({{"backend", storage.BackendName()}});
    metrics.AddGauge("zedroad_db_pool_connections", "Pooled database connections", backend,
                     [&storage] { return static_cast<double>(storage.Usage().connections); });
    metrics.AddGauge("zedroad_db_pool_connections_in_use", "Pooled database connections leased now", backend,
                     [&storage] { return static_cast<double>(storage.Usage().connectionsInUse); });
    metrics.AddGauge("zedroad_db_write_queue_depth", "Writes waiting for the database writer", backend,
                     [&storage] { return static_cast<double>(storage.Usage().writesQueued); });
    metrics.AddGauge("zedroad_http_open_connections", "Client connections open now", "",
                     [&front] { return static_cast<double>(front.OpenConnections()); });
}

}  // namespace

// Defined here, as the destructor is, because the header only declares the types its unique_ptrs
// own and destroying them needs the full types.
Server::Server() = default;

// Stops the front while every member still exists. The members then go in reverse order of
// declaration: the front and its routes first, the storage and the log near the end.
Server::~Server() {
    Stop();
}

std::string Server::BaseUrl() const {
    return "http://" + host + ":" + std::to_string(port);
}

std::size_t Server::OpenConnections() const {
    return front ? front->OpenConnections() : 0;
}

// Builds each part after the ones it refers to. A failed step returns its error and drops the
// half-built server, whose Stop does nothing while there is no front.
Result<std::unique_ptr<Server>> Server::Start(const ServerOptions& options) {
    std::unique_ptr<Server> server(new Server());
    server->metrics = std::make_unique<Metrics>();
    server->log = std::make_unique<ServerLog>(options.logToStderr);
    // Refers to the object the server owns on the heap, so it stays valid in the callbacks after
    // the server pointer is handed to the caller.
    const ServerLog& log = *server->log;
    // One number sizes both the storage and the front's worker threads.
    int workers = options.threads > 0 ? options.threads : Cores();

    auto storage = OpenStorage(options.database, workers);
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

    std::vector<Route> routes = ApiRoutes(*server->context);
    // The game's form protocol at .../mortavel.php, rate-limited per client address.
    for (Route& route :
         protocol::ProtocolRoutes({*server->storage, *server->accounts, log, [] { return NowSeconds(); },
                                   options.rateLimit, server->metrics.get()})) {
        routes.push_back(std::move(route));
    }
    // The public ranking page at "/".
    for (Route& route : RankingPageRoutes({*server->storage, log, options.rateLimit}))
        routes.push_back(std::move(route));
    routes.push_back(MetricsRoute(*server->metrics));
    // Runs once the list is complete, so the metrics route is instrumented too; a route added
    // later would not be.
    InstrumentRoutes(routes, *server->metrics);

    FrontOptions front;
    front.host = options.host;
    front.port = options.port;
    // A quarter of the cores, kept between 1 and 4: 2 cores give 1, 8 give 2 and 32 give 4.
    front.ioThreads = options.ioThreads > 0 ? options.ioThreads : std::clamp(Cores() / 4, 1, kMaxIoThreads);
    front.workerThreads = workers;
    front.limits = options.limits;
    // Must follow the copy of the limits, which would otherwise overwrite maxBodyBytes.
    front.limits.maxBody = options.maxBodyBytes;
    auto started = HttpFront::Start(
        front, RouteTable(std::move(routes)),
        [&log](const HttpRequest& req, int status, double ms) { LogRequest(log, req, status, ms); });
    if (!started) return started.GetError();
    server->front = std::move(started.Value());
    server->host = options.host;
    // With port 0 the system picks the port, so the bound one is read back from the front.
    server->port = server->front->Port();
    CountUse(*server->metrics, *server->storage, *server->front);
    log.Info("storage " + std::string(server->storage->BackendName()) +
             ", signing secret: " + secret->origin);
    return server;
}

void Server::Stop() {
    // Keeps the front and the storage in place until destruction. The destructor calls this again
    // after an explicit stop, so the front's own Stop has to accept a second call.
    if (front) front->Stop();
}

}  // namespace server
