// Tests of the fake HTTP client.
#include "platform/fake_http_client.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that the fake HTTP client answers on Drain, from a handler if one was set and with an
// error otherwise, and that it records what was sent.
TEST(FakeHttpClientTest, AnswersFromTheHandlerOnDrainAndRecordsRequests) {
    engine::MainThreadQueue queue;
    FakeHttpClient http(queue);
    std::optional<HttpResponse> refused, answered;
    // No handler is set yet. The request still ends in an error although one is set before the
    // drain.
    http.PostForm("http://server/mortavel.php", {{"unity", "x"}}, [&](HttpResponse r) { refused = r; });
    http.SetHandler([](const HttpRequest& request) {
        return HttpResponse{200, "got " + request.body, std::nullopt};
    });
    http.PostForm("http://server/mortavel.php", {{"unity", "y"}}, [&](HttpResponse r) { answered = r; });
    EXPECT_FALSE(refused.has_value());
    queue.Drain();

    ASSERT_TRUE(refused->error.has_value());
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body, "got unity=y");
    // The request that got an error is recorded as well, so the answered one is at index 1.
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[1].contentType, "application/x-www-form-urlencoded");
}

}  // namespace
}  // namespace platform
