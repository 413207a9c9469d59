// zedroad-server as an object: storage, accounts and the HTTP front on their own threads.
// The game embeds it (127.0.0.1, an ephemeral port, a SQLite file) and a deployment runs it
// alone through server_main.cpp; both start it with Start and end it with Stop.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "server/http/http_front.h"
#include "server/result.h"

namespace server {

class Accounts;
class DevIdentity;
class DocumentStore;
class Metrics;
class ServerLog;
class Storage;
class TokenSigner;
struct ApiContext;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                                // 0: an ephemeral port, read back with Port()
    std::string database = "sqlite:zedroad.db";  // "sqlite:PATH" or "postgresql://..."
    std::size_t maxBodyBytes = std::size_t{64} * 1024;
    int threads = 0;           // database worker threads (and PostgreSQL connections); 0: one per core
    int ioThreads = 0;         // HTTP event loops; 0: a few, from the cores
    std::string secretFile;    // "" : ZEDROAD_SERVER_SECRET, then "<db>.secret"
    bool devIdentity = false;  // the /v1/dev identity provider: only for the game's own embedded server
    bool logToStderr = true;
    double rateLimit = 50;  // form protocol requests per second per client address (burst twice); 0: off
    double accountsPerHour = 30;  // new accounts per client address per hour (bursts of as many); 0: off
    FrontLimits limits;           // deadlines and connection limits; its maxBody is set from maxBodyBytes
};

class Server {
public:
    // Opens and migrates the database, loads the secret, binds the port and starts serving.
    static Result<std::unique_ptr<Server>> Start(const ServerOptions& options);

    ~Server();  // stops if still running
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return port; }
    const std::string& Host() const { return host; }
    std::string BaseUrl() const;  // "http://HOST:PORT"

    // Connections the HTTP front holds open right now.
    std::size_t OpenConnections() const;

    // Stops accepting, finishes the requests in flight and joins the threads.  Idempotent.
    void Stop();

private:
    Server();

    std::string host;
    int port = 0;
    std::unique_ptr<ServerLog> log;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<TokenSigner> signer;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<DevIdentity> devIdentity;
    std::unique_ptr<DocumentStore> documents;
    std::unique_ptr<ApiContext> context;
    // Read through callbacks into the storage and the protocol's state (which it keeps), so it
    // goes before the storage and after the routes that record into it.
    std::unique_ptr<Metrics> metrics;
    std::unique_ptr<HttpFront> front;  // holds the routes
};

}  // namespace server
