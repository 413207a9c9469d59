// Tests of the libcurl client against an in-process server: methods, bodies, headers,
// asynchrony and transport failures.
#include "platform/curl_http_client.h"

#include <gtest/gtest.h>

#include "stub_server.h"

namespace platform {
namespace {

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Handlers are registered before the server starts listening in its thread. Each one echoes
    // parts of the request in the response body, so tests can check what was really sent.
    CurlHttpClientTest() {
        server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("GET " + request.get_header_value("X-Test"), "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("POST " + request.get_header_value("Content-Type") + " " + request.body,
                                 "text/plain");
        });
        server.Put("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // A status other than 200 shows that the client passes on the server's code.
            response.status = 201;
            response.set_content("PUT " + request.body, "text/plain");
        });
        port = platform_test::ListenInBackground(server, thread);
    }
    ~CurlHttpClientTest() override {
        // Stopping comes first because it ends the listening loop; join would otherwise wait
        // forever. The thread must be joined before its member is destroyed, since destroying a
        // joinable std::thread terminates the program.
        server.stop();
        thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Turns the asynchronous request into a blocking call by pumping the client and queue until
    // the callback has filled the local optional. If that does not happen, the expectation fails
    // and a default response is returned.
    HttpResponse Run(HttpRequest request) {
        std::optional<HttpResponse> response;
        http.Request(std::move(request), [&](HttpResponse r) { response = std::move(r); });
        EXPECT_TRUE(platform_test::PumpUntil(queue, http, [&] { return response.has_value(); }));
        return response.value_or(HttpResponse{});
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Declared before the client, which is constructed with it, so the queue is built first and
    // destroyed last.
    engine::MainThreadQueue queue;
    CurlHttpClient http{queue};
};

TEST_F(CurlHttpClientTest, CarriesMethodHeadersAndBody) {
    const struct {
        HttpRequest request;
        int status;
        std::string body;
    } cases[] = {
        {HttpRequest{"GET", Url("/echo"), {{"X-Test", "hello"}}, "", ""}, 200, "GET hello"},
        {HttpRequest{"POST", Url("/echo"), {}, "{\"a\":1}", "application/json"}, 200,
         "POST application/json {\"a\":1}"},
        {HttpRequest{"PUT", Url("/echo"), {}, "raw text", "text/plain"}, 201, "PUT raw text"},
        {HttpRequest{"GET", Url("/missing"), {}, "", ""}, 404, ""},
    };
    // The 404 case also expects no error: a reply from the server, whatever its status, is a
    // completed transfer.
    for (const auto& c : cases) {
        const HttpResponse response = Run(c.request);
        EXPECT_FALSE(response.error.has_value()) << c.request.method;
        EXPECT_EQ(response.status, c.status) << c.request.method;
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(CurlHttpClientTest, PostFormSendsEncodedFieldsInOrder) {
    std::optional<HttpResponse> response;
    http.PostForm(Url("/echo"), {{"unity", "get rank"}, {"name", "ş&="}},
                  [&](HttpResponse r) { response = r; });
    ASSERT_TRUE(platform_test::PumpUntil(queue, http, [&] { return response.has_value(); }));
    // The space becomes %20 rather than a plus sign, "ş" becomes its two UTF-8 bytes %C5%9F, and
    // "&" and "=" are escaped so that they cannot be read as field separators.
    EXPECT_EQ(response->body, "POST application/x-www-form-urlencoded unity=get%20rank&name=%C5%9F%26%3D");
}

TEST_F(CurlHttpClientTest, CompletionRunsOnlyFromTheQueueAfterPolling) {
    bool done = false;
    http.Request(HttpRequest{"GET", Url("/echo"), {}, "", ""}, [&](HttpResponse) { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(http.InFlight(), 1u);
    // Polling alone finishes the transfer but only posts the completion.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (http.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) http.Poll();
    // InFlight can already be zero here while the callback has not run. It waits in the queue
    // until Drain, so callbacks run where the queue is drained, not inside Poll.
    EXPECT_FALSE(done);
    queue.Drain();
    EXPECT_TRUE(done);
}

TEST_F(CurlHttpClientTest, TransportFailuresAreErrorValues) {
    // The first URL points at a port where nothing listens, so connecting fails. The second has a
    // scheme that libcurl does not support, so it fails without any connection.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(platform_test::ClosedPort()) + "/",
        "notascheme://nowhere",
    };
    for (const auto& url : urls) {
        const HttpResponse response = Run(HttpRequest{"GET", url, {}, "", ""});
        ASSERT_TRUE(response.error.has_value()) << url;
        EXPECT_EQ(response.error->type, "TransportError");
        EXPECT_FALSE(response.error->message.empty());
        // Status 0 marks that no HTTP reply arrived, which sets these cases apart from the 404
        // above.
        EXPECT_EQ(response.status, 0);
    }
}

TEST_F(CurlHttpClientTest, DroppedTransfersNeverCallBack) {
    bool called = false;
    {
        // This client is destroyed at the end of the block with its request started but never
        // polled. It shares the fixture's queue, so the Drain afterwards would run any completion
        // that its destruction had posted.
        CurlHttpClient shortLived(queue);
        shortLived.Request(HttpRequest{"GET", Url("/echo"), {}, "", ""},
                           [&](HttpResponse) { called = true; });
    }
    queue.Drain();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace platform
