// The event-driven HTTP front on Boost.Beast and Asio, one coroutine per connection.
#include "server/http/http_front.h"

#include <strings.h>
#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http/http_json.h"
#include "server/http/worker_pool.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Makes each awaited operation return its error code as the first element of a tuple instead of
// throwing, so timeouts and disconnects are handled by plain branches.
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadChunk = 4096;
// Set once per refused connection, so it bounds sending the reply and draining the socket
// together.
constexpr auto kRefusalTimeout = std::chrono::seconds(1);
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
constexpr int kRetryAfterSeconds = 1;
constexpr std::size_t kReservedFiles = 64;  // database, log and secret files beside the sockets

// ---- the wire form of a request

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // A negative value marks a character that is not a hex digit; DecodePath then keeps the '%' as
    // it stands.
    return -1;
}

// %XX sequences decoded; anything else (a '%' not followed by two hex digits, '+') kept.
std::string DecodePath(std::string_view encoded) {
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3, so at index 0 the test 2 < 3
        // holds, while a trailing "%4" is copied unchanged.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            int high = HexDigit(encoded[i + 1]);
            int low = HexDigit(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%41" this is 4 * 16 + 1 = 65, the letter 'A'.
                path += static_cast<char>(high * 16 + low);
                // Together with the loop's own increment this steps over the whole sequence, so
                // decoded output is never decoded again: "%2541" becomes "%41".
                i += 2;
                continue;
            }
        }
        path += encoded[i];
    }
    return path;
}

// What the head of a request may not say even when it parses: more than one Content-Length,
// or a length beside a transfer coding, leaves the end of the body in doubt.
bool AmbiguousFraming(const http::request_parser<http::string_body>::value_type& head) {
    if (head.count(http::field::content_length) > 1) return true;
    if (head.count(http::field::transfer_encoding) == 0) return false;
    if (head.count(http::field::content_length) > 0 || head.count(http::field::transfer_encoding) > 1)
        return true;
    // A transfer coding marks the end of the body only when chunked is its last coding.
    return !head.chunked();
}

// The status a failed read of a request is answered with, or 0 to close without a word:
// the client went away, or missed a deadline (the stream has closed the socket then).
int StatusOfReadError(const beast::error_code& error) {
    if (error == http::error::header_limit) return 431;
    if (error == http::error::body_limit) return 413;
    if (error == beast::error::timeout) return 0;
    // These all mean that the peer or the socket is gone, so no reply could arrive. They must be
    // sorted out before the final 400, which would otherwise take them for malformed requests.
    if (error == http::error::end_of_stream || error == http::error::partial_message ||
        error == asio::error::eof || error == asio::error::connection_reset ||
        error == asio::error::operation_aborted || error.category() == asio::error::get_system_category()) {
        return 0;
    }
    return 400;  // any other parse error: a malformed head, a bad length or chunk
}

std::string RequestMethod(const http::request<http::string_body>& message) {
    return std::string(message.method_string());
}

}  // namespace

// ---- the front

struct HttpFront::Impl {
    // One event loop and the connections it holds; only its own thread touches `open`.
    struct Loop {
        // Lives in the coroutine frame of Serve and points at the stream there, so Serve has to
        // take it off the list before it returns. `idle` tells Shutdown which connections it may
        // cancel without cutting off a request.
        struct Connection {
            beast::tcp_stream* stream;
            bool idle;
        };
        std::list<Connection*> open;
        // The hint of 1 says that a single thread runs this context, which is what lets the
        // handlers of one loop share `open` without a lock.
        asio::io_context io{1};
        std::thread thread;
    };

    FrontOptions options;
    RouteTable routes;
    RequestLogger logger;
    // Set by Start before any thread runs and only read afterwards. Start never leaves it at 0.
    std::size_t connectionLimit = 0;
    int port = 0;

    // Raised by the accept coroutine on the first loop but lowered on whichever loop served the
    // connection, hence atomic. Shutdown polls it to see when requests have drained.
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> handedOn{0};  // rests handed on whose work has not called back
    std::atomic<bool> stopping{false};
    std::mutex addressMutex;
    // Holds only addresses that have a connection open: Release erases an entry when its count
    // reaches 0, so the map does not grow with every address ever seen.
    std::unordered_map<std::string, std::size_t> perAddress;
    std::mutex stopMutex;
    bool stopped = false;

    WorkerPool workers;
    std::vector<std::unique_ptr<Loop>> loops;
    // Declared after `loops`, so it is destroyed first, while the io_context it belongs to still
    // exists.
    std::unique_ptr<tcp::acceptor> acceptor;

    Impl(const FrontOptions& options, RouteTable routes, RequestLogger logger)
        : options(options),
          routes(std::move(routes)),
          logger(std::move(logger)),
          workers(options.workerThreads) {}

    bool Admit(const std::string& address);
    void Release(const std::string& address);
    asio::awaitable<void> Accept();
    asio::awaitable<void> Refuse(tcp::socket socket);
    asio::awaitable<void> Serve(Loop& loop, tcp::socket socket, std::string address, int remotePort);
    asio::awaitable<void> Answer(HttpRequest& req, HttpResponse& res);
    void Shutdown();
};

// Checking and then counting is not one atomic step, but Accept is the only caller and runs as a
// single coroutine, so the total cannot overshoot. Each success must be paired with one Release.
bool HttpFront::Impl::Admit(const std::string& address) {
    if (connectionLimit > 0 && connections.load() >= connectionLimit) return false;
    const std::size_t perLimit = options.limits.maxConnectionsPerAddress;
    if (perLimit > 0) {
        std::lock_guard lock(addressMutex);
        // A new address starts at 0 and is then counted, since the limit is above 0 here; a
        // refused address already had an entry, so no zero entry is left behind.
        std::size_t& count = perAddress[address];
        if (count >= perLimit) return false;
        ++count;
    }
    // Counted last, so a refusal on either limit leaves both counts as they were.
    connections++;
    return true;
}

void HttpFront::Impl::Release(const std::string& address) {
    if (options.limits.maxConnectionsPerAddress > 0) {
        std::lock_guard lock(addressMutex);
        auto found = perAddress.find(address);
        if (found != perAddress.end() && --found->second == 0) perAddress.erase(found);
    }
    connections--;
}

// Runs on the first loop and deals the sockets out to all loops. It ends once Shutdown sets
// `stopping` and closes the acceptor, which completes the pending accept with an error.
asio::awaitable<void> HttpFront::Impl::Accept() {
    std::size_t next = 0;
    asio::steady_timer pause(co_await asio::this_coro::executor);
    while (!stopping) {
        // Round robin: with three loops the attempts go to 0, 1, 2, 0 and so on. A failed attempt
        // uses up its turn too.
        Loop& loop = *loops[next++ % loops.size()];
        // The socket is created on the chosen loop's context, so its reads, writes and timers all
        // complete on that loop's thread.
        auto [error, socket] = co_await acceptor->async_accept(loop.io, kTuple);
        if (error) {
            if (stopping || error == asio::error::operation_aborted) break;
            // Out of descriptors or memory: wait a moment instead of spinning.
            pause.expires_after(kAcceptRetry);
            co_await pause.async_wait(kTuple);
            continue;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto remote = socket.remote_endpoint(ignored);
        std::string address = remote.address().to_string();
        if (!Admit(address)) {
            // A refused connection was not counted, so Refuse does not call Release.
            asio::co_spawn(loop.io, Refuse(std::move(socket)), asio::detached);
            continue;
        }
        asio::co_spawn(loop.io, Serve(loop, std::move(socket), address, remote.port()), asio::detached);
    }
}

// 503 with Retry-After, then the connection is drained for a moment and closed, so the
// client reads the reply instead of a reset.
asio::awaitable<void> HttpFront::Impl::Refuse(tcp::socket socket) {
    // Built once and kept for the life of the process, so the buffer handed to the asynchronous
    // write stays valid while the coroutine is suspended.
    static const std::string reply = [] {
        std::string body = R"({"error":"server busy"})";
        return "HTTP/1.1 503 Service Unavailable\r\nRetry-After: " + std::to_string(kRetryAfterSeconds) +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }();
    beast::tcp_stream stream(std::move(socket));
    stream.expires_after(kRefusalTimeout);
    auto [written, n] = co_await asio::async_write(stream, asio::buffer(reply), kTuple);
    if (written) co_return;
    beast::error_code ignored;
    // Ends only the sending side. Closing while unread request bytes remain could make TCP send a
    // reset, and the client might then lose the reply.
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    char sink[512];
    for (;;) {
        auto [error, got] = co_await stream.async_read_some(asio::buffer(sink), kTuple);
        if (error) break;
    }
}

// Runs the route for req; database work on the worker pool, quick routes and what a route's
// first try answers from memory right here.
asio::awaitable<void> HttpFront::Impl::Answer(HttpRequest& req, HttpResponse& res) {
    const Route* route = routes.Match(req);
    // Starts from a fresh response, so a handler that threw halfway leaves none of its partial
    // body or headers in the 500.
    auto fail = [&] {
        res = HttpResponse{};
        res.status = 500;
    };
    RouteRest rest;
    if (!route) {
        res.status = 404;
    } else if (route->quick || route->firstTry) {
        try {
            if (route->quick)
                route->handler(req, res);
            else
                rest = route->firstTry(req, res);
        } catch (const std::exception&) {
            fail();
        }
    } else {
        // A route that is neither quick nor has a first try runs entirely as a rest, and so on a
        // worker. The reference to `req` holds because Serve waits for this coroutine.
        rest = [&req, route](HttpResponse& out) { route->handler(req, out); };
    }
    if (rest && rest.HandsOn()) {
        // Started here; the coroutine resumes on its own loop once the work handed on calls
        // back, filling in the response there first.
        co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
            [&](auto handler) {
                auto executor = asio::get_associated_executor(handler);
                // The completion handler can only be moved, while the callbacks that carry it may
                // have to be copied; sharing it lets each of them hold it.
                auto resume = std::make_shared<decltype(handler)>(std::move(handler));
                // Counted before the start, because the work may call back before Start returns
                // and the decrement must not come first.
                ++handedOn;
                try {
                    rest.Start([this, &res, &fail, executor, resume](RouteRest::Fill fill) {
                        // `res` and `fail` are captured by reference. They stay alive because the
                        // coroutine that owns them is suspended until `resume` runs, which is why
                        // filling comes before resuming.
                        asio::post(executor, [&res, &fail, resume, fill = std::move(fill)] {
                            try {
                                fill(res);
                            } catch (const std::exception&) {
                                fail();
                            }
                            (*resume)();
                        });
                        // Lowered only after the post, so Shutdown, which waits for zero, does not
                        // stop the loops while this callback still has to reach one.
                        --handedOn;
                    });
                } catch (const std::exception&) {
                    // Here the callback is taken never to have run. Work that both called back and
                    // threw would lower the count twice and resume the coroutine twice.
                    --handedOn;
                    fail();
                    asio::post(executor, [resume] { (*resume)(); });
                }
            },
            asio::use_awaitable);
    } else if (rest) {
        // Off to a worker; the coroutine resumes on its own loop once the handler is done.
        auto run = [&] {
            // Caught here because this runs on a worker thread, where an exception would bypass
            // the coroutine waiting for the result.
            try {
                rest(res);
            } catch (const std::exception&) {
                fail();
            }
        };
        co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
            [&](auto handler) {
                auto executor = asio::get_associated_executor(handler);
                auto resume = std::make_shared<decltype(handler)>(std::move(handler));
                workers.Post([&run, executor, resume] {
                    run();
                    // Posted rather than called, so the rest of Serve runs on the connection's own
                    // loop and not on the worker thread.
                    asio::post(executor, [resume] { (*resume)(); });
                });
            },
            asio::use_awaitable);
    }
    // Errors with nothing more to say get the same JSON form as the handlers' errors.
    if (res.status >= 400 && res.body.empty())
        SendJson(res, res.status, {{"error", DefaultErrorMessage(res.status)}});
}

// Serves one admitted connection, request after request, until an error, a reply that closes, or
// shutdown. Every exit from the loop is a `break`, so the cleanup at the end, including Release,
// runs once for each Admit.
asio::awaitable<void> HttpFront::Impl::Serve(Loop& loop, tcp::socket socket, std::string address,
                                             int remotePort) {
    beast::tcp_stream stream(std::move(socket));
    // Outlives the single request: bytes of a next request that arrived early stay here, and the
    // next round parses them without waiting for the socket.
    beast::flat_buffer buffer;
    Loop::Connection self{&stream, true};
    // List iterators stay valid while other connections come and go, so this one can be erased
    // directly at the end.
    auto registered = loop.open.insert(loop.open.end(), &self);
    const FrontLimits& limits = options.limits;

    for (;;) {
        // Between requests: wait for the first byte of the next one, at most the idle timeout.
        if (buffer.size() == 0) {
            self.idle = true;
            // Nothing suspends between this test and the start of the read. Shutdown sets
            // `stopping` before it posts its cancel to this same loop, so either the test sees the
            // flag or the cancel finds a waiting read.
            if (stopping) break;
            stream.expires_after(limits.idleTimeout);
            auto [error, n] = co_await stream.async_read_some(buffer.prepare(kReadChunk), kTuple);
            self.idle = false;
            if (error) break;
            buffer.commit(n);
        }
        self.idle = false;
        // Taken after the first bytes are in, so the logged duration leaves out the idle wait.
        auto start = SteadyClock::now();
        HttpRequest req;
        req.remote_addr = address;
        req.remote_port = remotePort;
        HttpResponse res;
        // Stays false for a request that could not be read whole, since where the next one would
        // start in the buffer is then unknown.
        bool keepAlive = false;

        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(limits.headerLimit));
        parser.body_limit(limits.maxBody);
        // A fresh deadline for the whole head, so a client that sends it byte by byte cannot
        // extend its time.
        stream.expires_after(limits.headTimeout);
        auto [headError, headBytes] = co_await http::async_read_header(stream, buffer, parser, kTuple);
        int refusal = 0;
        if (headError) {
            refusal = StatusOfReadError(headError);
        } else if (AmbiguousFraming(parser.get())) {
            refusal = 400;
        } else if (!parser.is_done()) {
            // Such a client holds back the body until it is told to go on; without the interim
            // reply both sides would wait until the body timeout.
            if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                stream.expires_after(limits.writeTimeout);
                auto [error, n] = co_await asio::async_write(stream, asio::buffer(kContinue), kTuple);
                if (error) break;
            }
            stream.expires_after(limits.bodyTimeout);
            auto [bodyError, bodyBytes] = co_await http::async_read(stream, buffer, parser, kTuple);
            if (bodyError) refusal = StatusOfReadError(bodyError);
        }
        if (headError || refusal) {
            if (refusal == 0) break;
            // The method is known only once the head has been parsed; otherwise the log entry goes
            // without it.
            if (!headError || parser.is_header_done()) req.method = RequestMethod(parser.get());
            res.status = refusal;
            SendJson(res, res.status, {{"error", DefaultErrorMessage(res.status)}});
        } else {
            http::request<http::string_body> message = parser.release();
            keepAlive = message.keep_alive();
            req.method = RequestMethod(message);
            std::string_view target = message.target();
            // Accepts only targets that begin with a slash, so "*" and absolute URLs get 400. The
            // body has been read by now, so the connection may still be kept.
            if (target.empty() || target.front() != '/') {
                res.status = 400;
                SendJson(res, 400, {{"error", DefaultErrorMessage(400)}});
            } else {
                // Split before decoding, so an encoded "%3F" stays part of the path. "/a%20b?x=1"
                // gives the path "/a b" and the query "x=1"; the query is passed on undecoded.
                std::size_t question = target.find('?');
                req.path = DecodePath(target.substr(0, question));
                req.query =
                    question == std::string_view::npos ? "" : std::string(target.substr(question + 1));
                req.body = std::move(message.body());
                req.headers.reserve(std::distance(message.begin(), message.end()));
                for (const auto& field : message)
                    req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
                co_await Answer(req, res);
            }
        }
        // Checked after the route has run, so a reply finished during shutdown tells the client
        // that the connection closes.
        if (stopping) keepAlive = false;

        http::response<http::string_body> reply{static_cast<http::status>(res.status), 11};
        if (!res.content_type.empty()) reply.set(http::field::content_type, res.content_type);
        reply.body() = std::move(res.body);
        reply.keep_alive(keepAlive);
        // Derives Content-Length from the body, so it has to follow the assignment of the body.
        reply.prepare_payload();
        stream.expires_after(limits.writeTimeout);
        auto [writeError, written] = co_await http::async_write(stream, reply, kTuple);
        // Logged even when the write failed; the status is then the one intended, not necessarily
        // one the client received.
        if (logger)
            logger(req, res.status,
                   std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        if (writeError || !keepAlive) break;
    }

    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.socket().close(ignored);
    // Must come before `self` and `stream` go out of scope, or Shutdown would follow a dangling
    // pointer.
    loop.open.erase(registered);
    // Last, because Shutdown takes a count of 0 to mean that no connection needs its loop any
    // more.
    Release(address);
}

// Must be called from outside the loops and workers, since it waits for them and joins the loop
// threads. The order matters: stop new work, let requests drain, close what is left, finish the
// workers, and only then stop the loops they post to.
void HttpFront::Impl::Shutdown() {
    {
        std::lock_guard lock(stopMutex);
        // A later caller returns at once, even while the first is still shutting down.
        if (stopped) return;
        stopped = true;
    }
    // Set before anything is posted, so a connection woken by the cancel already sees it.
    stopping = true;
    // Stop accepting and wake the connections that wait between requests.
    asio::post(loops[0]->io, [this] {
        beast::error_code ignored;
        acceptor->close(ignored);
    });
    for (auto& loop : loops) {
        // Streams are not thread-safe, so each loop cancels its own. Connections busy with a
        // request are left alone and see `stopping` when they finish it.
        asio::post(loop->io, [raw = loop.get()] {
            for (Loop::Connection* connection : raw->open)
                if (connection->idle) connection->stream->cancel();
        });
    }
    // The requests in flight finish within the grace; whatever is still open then is closed.
    auto deadline = SteadyClock::now() + options.limits.stopGrace;
    // Leaves early once the count reaches 0, so the grace period is an upper bound and not a fixed
    // delay.
    while (connections.load() > 0 && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto& loop : loops) {
        asio::post(loop->io, [raw = loop.get()] {
            for (Loop::Connection* connection : raw->open) connection->stream->socket().close();
        });
    }
    workers.Join();
    // Work handed on calls back once its storage is done with it; the loops take the calls.
    while (handedOn.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& loop : loops) {
        // The work guard in each thread keeps `run` going even without work, so the join would
        // never return without this stop.
        loop->io.stop();
        if (loop->thread.joinable()) loop->thread.join();
    }
}

// ---- the public face

HttpFront::HttpFront(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

// Stopping twice is harmless, so an explicit Stop before destruction is fine.
HttpFront::~HttpFront() {
    Stop();
}

int HttpFront::Port() const {
    return impl->port;
}

std::size_t HttpFront::OpenConnections() const {
    return impl->connections.load();
}

void HttpFront::Stop() {
    impl->Shutdown();
}

// The port is bound before any thread starts, so a failure can simply return the error with
// nothing to join.
Result<std::unique_ptr<HttpFront>> HttpFront::Start(const FrontOptions& options, RouteTable routes,
                                                    RequestLogger logger) {
    auto impl = std::make_unique<Impl>(options, std::move(routes), std::move(logger));
    std::size_t files = RaiseOpenFileLimit();
    // Keeps descriptors free for files other than sockets: a limit of 1024 leaves 960 connections,
    // and 64 or fewer still leaves 1. A configured maximum can lower this bound but not raise it.
    std::size_t fileBound = files > kReservedFiles ? files - kReservedFiles : 1;
    impl->connectionLimit =
        options.limits.maxConnections == 0 ? fileBound : std::min(options.limits.maxConnections, fileBound);
    for (int i = 0; i < std::max(1, options.ioThreads); ++i)
        impl->loops.push_back(std::make_unique<Impl::Loop>());

    std::string where = options.host + ":" + std::to_string(options.port);
    try {
        tcp::resolver resolver(impl->loops[0]->io);
        auto endpoints = resolver.resolve(options.host, std::to_string(options.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
        if (endpoints.empty()) return MakeError(ErrorKind::Unavailable, "cannot listen on " + where);
        // Only the first resolved address is listened on, even when the host name has several.
        tcp::endpoint endpoint = endpoints.begin()->endpoint();
        // SO_REUSEADDR only: a second server on the same port fails to start instead of
        // sharing its traffic.
        auto acceptor = std::make_unique<tcp::acceptor>(impl->loops[0]->io);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen(asio::socket_base::max_listen_connections);
        // Read back from the socket because a configured port of 0 lets the system choose one.
        impl->port = acceptor->local_endpoint().port();
        impl->acceptor = std::move(acceptor);
    } catch (const std::exception& error) {
        return MakeError(ErrorKind::Unavailable, "cannot listen on " + where + ": " + error.what());
    }

    // Only queued here; it starts once the first loop's thread enters `run`.
    asio::co_spawn(impl->loops[0]->io, impl->Accept(), asio::detached);
    for (auto& loop : impl->loops) {
        loop->thread = std::thread([raw = loop.get()] {
            // Without it `run` would return as soon as a loop had no work, and connections dealt
            // to it later would never be served.
            auto guard = asio::make_work_guard(raw->io);
            raw->io.run();
        });
    }
    return std::unique_ptr<HttpFront>(new HttpFront(std::move(impl)));
}

// Raises the soft limit to the hard one, which needs no privilege, and returns the limit in force.
// If raising fails the old soft limit is returned; if the limit cannot be read, 1024 is assumed.
std::size_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace server
