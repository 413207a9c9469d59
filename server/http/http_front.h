// The HTTP/1.1 front of zedroad-server: a few I/O threads, each running its own event loop,
// hold any number of keep-alive connections; handlers that touch the database run on a
// worker pool so that no I/O thread waits for storage (a route's first try answers from
// memory on the I/O thread and hands only the rest to the pool).  Every request is bounded: a deadline
// for its head and for its body, a keep-alive idle timeout, a header size limit and a body
// limit; connections beyond the total or per-address limit are answered 503.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/http/http_message.h"
#include "server/http/route_table.h"
#include "server/result.h"

namespace server {

struct FrontLimits {
    std::chrono::milliseconds headTimeout{5000};   // from the first byte to the end of the head
    std::chrono::milliseconds bodyTimeout{10000};  // for the whole body once the head is in
    std::chrono::milliseconds idleTimeout{15000};  // keep-alive wait for the next request
    std::chrono::milliseconds writeTimeout{10000};
    std::chrono::milliseconds stopGrace{5000};  // for the requests in flight at Stop
    std::size_t headerLimit = std::size_t{8} * 1024;
    std::size_t maxBody = std::size_t{64} * 1024;
    std::size_t maxConnections = 50000;          // 0: only the open-file limit
    std::size_t maxConnectionsPerAddress = 512;  // 0: no limit per address
};

struct FrontOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    int ioThreads = 2;
    int workerThreads = 4;
    FrontLimits limits;
};

// Called on an I/O thread after each reply is written (or given up on).
using RequestLogger = std::function<void(const HttpRequest& req, int status, double milliseconds)>;

class HttpFront {
public:
    // Binds and listens, then serves on threads of its own.
    static Result<std::unique_ptr<HttpFront>> Start(const FrontOptions& options, RouteTable routes,
                                                    RequestLogger logger);
    ~HttpFront();  // stops if still running
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    int Port() const;

    // Connections accepted and not yet closed (the refused ones are not counted).
    std::size_t OpenConnections() const;

    // Stops accepting, closes idle connections, lets the requests in flight finish within
    // the stop grace, closes what is left and joins the threads.  Idempotent.
    void Stop();

    struct Impl;

private:
    explicit HttpFront(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

// The open-file limit raised to its hard maximum; answers the soft limit now in force.
std::size_t RaiseOpenFileLimit();

}  // namespace server
