// fake_http_client: HttpClient that answers from a test's handler, through the main-thread queue.
#pragma once

#include <vector>

#include "engine/main_thread_queue.h"
#include "platform/http_client.h"

namespace platform {

class FakeHttpClient : public HttpClient {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Without a handler every request fails as a refused connection.
    explicit FakeHttpClient(engine::MainThreadQueue& queue);

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    void Request(HttpRequest request, HttpCallback callback) override;
    void Poll() override {}

    const std::vector<HttpRequest>& Requests() const { return requests_; }

private:
    engine::MainThreadQueue& queue_;
    Handler handler_;
    std::vector<HttpRequest> requests_;
};

}  // namespace platform
