// The HTTP front over real loopback sockets, with short deadlines so the suite stays fast:
// deadlines, limits, strict framing, connection limits and the graceful stop.
#include "server/http/http_front.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using server::testing::RawClient;
using server::testing::StatusOf;

// A front with short deadlines and a few routes: a quick one, one that echoes the body's
// size from the worker pool, and one that holds its reply until the test releases it.
class FrontTest : public ::testing::Test {
protected:
    void SetUp() override { Start(FrontLimits{}); }

    void Start(FrontLimits limits) {
        front.reset();
        limits.headTimeout = 300ms;
        limits.bodyTimeout = 300ms;
        limits.idleTimeout = 300ms;
        limits.stopGrace = 3s;
        limits.maxBody = 1024;
        limits.headerLimit = 2048;
        if (customLimits) limits = *customLimits;
        FrontOptions options;
        options.ioThreads = 2;
        options.workerThreads = 2;
        options.limits = limits;
        std::vector<Route> routes;
        routes.push_back({HttpMethod::Get, "/ok",
                          [](const HttpRequest&, HttpResponse& res) { res.set_content("ok", "text/plain"); },
                          true});
        routes.push_back({HttpMethod::Post, "/echo", [](const HttpRequest& req, HttpResponse& res) {
                              res.set_content(std::to_string(req.body.size()), "text/plain");
                          }});
        routes.push_back({HttpMethod::Get, "/hold", [this](const HttpRequest&, HttpResponse& res) {
                              held.set_value();
                              release.get_future().wait();
                              res.set_content("held", "text/plain");
                          }});
        // A route with a first try: "?kept" answers on the I/O thread, "?rest" on a worker,
        // "?later" hands its work to a thread of its own that calls back, "?throw-first",
        // "?throw-rest" and "?throw-later" fail in each step.  Each reply names its threads.
        Route tried{HttpMethod::Get, "/tried",
                    [](const HttpRequest&, HttpResponse& res) { res.status = 599; }};
        tried.firstTry = [this](const HttpRequest& req, HttpResponse& res) -> RouteRest {
            std::thread::id first = std::this_thread::get_id();
            if (req.query == "throw-first") throw std::runtime_error("first try failed");
            if (req.query == "kept") {
                res.set_content("kept " + ThreadName(first), "text/plain");
                return {};
            }
            if (req.query == "later" || req.query == "throw-later") {
                return RouteRest::Later([this, first, &req](RouteRest::Finished finished) {
                    if (req.query == "throw-later") throw std::runtime_error("hand-on failed");
                    std::lock_guard lock(handedMutex);
                    handed.emplace_back([this, first, finished = std::move(finished)] {
                        std::this_thread::sleep_for(20ms);
                        finished([this, first](HttpResponse& out) {
                            out.set_content(
                                "later " + ThreadName(first) + " " + ThreadName(std::this_thread::get_id()),
                                "text/plain");
                        });
                    });
                });
            }
            return [this, first, &req](HttpResponse& out) {
                if (req.query == "throw-rest") throw std::runtime_error("rest failed");
                out.set_content("rest " + ThreadName(first) + " " + ThreadName(std::this_thread::get_id()),
                                "text/plain");
            };
        };
        routes.push_back(std::move(tried));
        auto started = HttpFront::Start(options, RouteTable(std::move(routes)), nullptr);
        ASSERT_TRUE(started) << started.GetError().message;
        front = std::move(started.Value());
    }

    // One request on a new connection; the whole exchange up to the server's close.
    std::string Exchange(const std::string& bytes) {
        RawClient client(front->Port());
        client.Send(bytes);
        return client.ReadToClose();
    }

    // A short name for a thread, the same for the same thread within the test.
    std::string ThreadName(std::thread::id id) {
        std::lock_guard lock(threadsMutex);
        for (std::size_t i = 0; i < threads.size(); ++i)
            if (threads[i] == id) return "t" + std::to_string(i);
        threads.push_back(id);
        return "t" + std::to_string(threads.size() - 1);
    }

    ~FrontTest() override {
        for (std::thread& thread : handed) thread.join();
    }

    std::mutex threadsMutex;
    std::vector<std::thread::id> threads;
    std::mutex handedMutex;
    std::vector<std::thread> handed;  // the threads "?later" hands its work to
    std::optional<FrontLimits> customLimits;
    std::promise<void> held;
    std::promise<void> release;
    std::unique_ptr<HttpFront> front;
};

// ---- deadlines

TEST_F(FrontTest, DeadlinesAnswerOrCloseSlowClients) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"head never finished", "GET /ok HTTP/1.1\r\nHost: x\r\n"},
        {"idle, nothing sent", ""},
        {"body shorter than announced", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"},
    };
    // A missed deadline closes the connection without a reply, and the slot is free again.
    for (const Case& c : cases) {
        RawClient client(front->Port());
        ASSERT_TRUE(client.connected);
        client.Send(c.bytes);
        EXPECT_EQ(client.ReadToClose(), "") << c.what;
        EXPECT_TRUE(client.closedByServer) << c.what;
    }
    EXPECT_EQ(Exchange("GET /ok HTTP/1.1\r\nConnection: close\r\n\r\n").substr(0, 12), "HTTP/1.1 200");
}

TEST_F(FrontTest, AHeadSentALineAtATimeIsCutOffByItsDeadline) {
    RawClient client(front->Port());
    client.Send("GET /ok HTTP/1.1\r\n");
    // Each line comes well inside the idle timeout, but the head as a whole takes too long.
    for (int i = 0; i < 6 && !client.closedByServer; ++i) {
        std::this_thread::sleep_for(100ms);
        client.Send("X-Line: " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(client.ReadToClose(), "");
    EXPECT_TRUE(client.closedByServer);
}

TEST_F(FrontTest, KeepAliveServesSeveralRequestsThenClosesWhenIdle) {
    RawClient client(front->Port());
    for (int i = 0; i < 3; ++i) {
        client.Send("GET /ok HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string reply = client.ReadReply();
        EXPECT_EQ(StatusOf(reply), 200) << reply;
        EXPECT_NE(reply.find("\r\n\r\nok"), std::string::npos) << reply;
    }
    EXPECT_EQ(front->OpenConnections(), 1u);
    EXPECT_EQ(client.ReadToClose(), "");
    EXPECT_TRUE(client.closedByServer);
}

// ---- the first try on the I/O thread

TEST_F(FrontTest, AFirstTryAnswersOnTheIoThreadAndHandsTheRestOn) {
    RawClient client(front->Port());
    auto get = [&](const std::string& query) {
        client.Send("GET /tried?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n");
        return client.ReadReply();
    };
    // The keep-alive connection stays on one I/O thread: every first try runs there.
    std::string kept = get("kept");
    ASSERT_EQ(StatusOf(kept), 200) << kept;
    std::string ioThread = kept.substr(kept.find("\r\n\r\nkept ") + 9);
    for (int i = 0; i < 3; ++i) {
        std::string rest = get("rest");
        ASSERT_EQ(StatusOf(rest), 200) << rest;
        std::string threadsSeen = rest.substr(rest.find("\r\n\r\nrest ") + 9);
        EXPECT_EQ(threadsSeen.substr(0, ioThread.size()), ioThread) << rest;
        EXPECT_NE(threadsSeen.substr(ioThread.size() + 1), ioThread) << rest;  // the rest on a worker
        // Work handed on from the I/O thread: its reply is filled in back on that thread.
        std::string later = get("later");
        ASSERT_EQ(StatusOf(later), 200) << later;
        EXPECT_EQ(later.substr(later.find("\r\n\r\nlater ") + 10), ioThread + " " + ioThread) << later;
    }
    for (const char* failing : {"throw-first", "throw-rest", "throw-later"}) {
        std::string reply = get(failing);
        EXPECT_EQ(StatusOf(reply), 500) << failing << ": " << reply;
        EXPECT_NE(reply.find("{\"error\":"), std::string::npos) << reply;
    }
    EXPECT_EQ(StatusOf(get("kept")), 200);  // the connection is still served
}

// ---- limits and strict framing

TEST_F(FrontTest, BodiesHeadsAndFramingAreCheckedBeforeAnyHandlerRuns) {
    std::string big(1025, 'a');
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"body at the limit", "POST /echo HTTP/1.1\r\nContent-Length: 1024\r\n\r\n" + std::string(1024, 'a'),
         200},
        {"body over the limit", "POST /echo HTTP/1.1\r\nContent-Length: 1025\r\n\r\n" + big, 413},
        {"huge length", "POST /echo HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\n", 413},
        {"negative length", "POST /echo HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"chunked body over the limit",
         "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n401\r\n" + big + "\r\n0\r\n\r\n", 413},
        {"two equal lengths", "POST /echo HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
         400},
        {"two different lengths",
         "POST /echo HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", 400},
        {"length with chunked",
         "POST /echo HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         400},
        {"transfer coding other than chunked", "POST /echo HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nabc",
         400},
        {"head over the limit", "GET /ok HTTP/1.1\r\nX-Big: " + std::string(4096, 'h') + "\r\n\r\n", 431},
        {"not HTTP at all", "HELLO\r\n\r\n", 400},
        {"no route", "GET /nowhere HTTP/1.1\r\n\r\n", 404},
        {"no body announced", "POST /echo HTTP/1.1\r\nConnection: close\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        std::string reply = Exchange(c.bytes);
        EXPECT_EQ(StatusOf(reply), c.status) << c.what << ": " << reply;
        if (c.status >= 400) {
            EXPECT_NE(reply.find("{\"error\":"), std::string::npos) << c.what << ": " << reply;
        }
    }
}

TEST_F(FrontTest, ConnectionsOverTheLimitsAre503WithRetryAfter) {
    struct Case {
        const char* what;
        std::size_t total;
        std::size_t perAddress;
    } cases[] = {{"total", 2, 0}, {"per address", 0, 2}};
    for (const Case& c : cases) {
        FrontLimits limits;
        limits.maxConnections = c.total;
        limits.maxConnectionsPerAddress = c.perAddress;
        limits.idleTimeout = 5s;
        customLimits = limits;
        Start(limits);
        RawClient first(front->Port());
        RawClient second(front->Port());
        for (RawClient* client : {&first, &second}) {
            client->Send("GET /ok HTTP/1.1\r\n\r\n");
            EXPECT_EQ(StatusOf(client->ReadReply()), 200) << c.what;
        }
        RawClient third(front->Port());
        third.Send("GET /ok HTTP/1.1\r\n\r\n");
        std::string refused = third.ReadToClose();
        EXPECT_EQ(StatusOf(refused), 503) << c.what << ": " << refused;
        EXPECT_NE(refused.find("Retry-After: 1\r\n"), std::string::npos) << refused;
        EXPECT_EQ(front->OpenConnections(), 2u) << c.what;
    }
}

// ---- graceful stop

TEST_F(FrontTest, StopFinishesTheRequestInFlightAndClosesIdleConnectionsAtOnce) {
    FrontLimits limits;
    limits.idleTimeout = 30s;  // longer than the test: the idle connection must be closed by Stop
    limits.stopGrace = 3s;
    customLimits = limits;
    Start(limits);
    RawClient idle(front->Port());
    idle.Send("GET /ok HTTP/1.1\r\n\r\n");
    ASSERT_EQ(StatusOf(idle.ReadReply()), 200);

    RawClient busy(front->Port());
    busy.Send("GET /hold HTTP/1.1\r\n\r\n");
    held.get_future().wait();
    std::thread stopper([&] { front->Stop(); });

    EXPECT_EQ(idle.ReadToClose(), "");
    EXPECT_TRUE(idle.closedByServer);
    release.set_value();
    std::string reply = busy.ReadToClose();
    EXPECT_EQ(StatusOf(reply), 200) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("held"), std::string::npos) << reply;
    stopper.join();
    EXPECT_EQ(front->OpenConnections(), 0u);
    EXPECT_FALSE(RawClient(front->Port()).connected);  // no longer accepting
}

}  // namespace
}  // namespace server
