// curl_http_client: HttpClient over libcurl's multi interface, driven by Poll() from the frame loop.
#pragma once

#include <map>
#include <memory>

#include "engine/main_thread_queue.h"
#include "platform/http_client.h"

namespace platform {

struct CurlHttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
};

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(engine::MainThreadQueue& queue, CurlHttpOptions options = {});
    ~CurlHttpClient() override;  // transfers still in flight are dropped; their callbacks never run

    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Request(HttpRequest request, HttpCallback callback) override;
    void Poll() override;

    std::size_t InFlight() const { return transfers_.size(); }

private:
    struct Transfer;

    void Finish(Transfer* transfer, int curlCode);

    engine::MainThreadQueue& queue_;
    CurlHttpOptions options_;
    void* multi_ = nullptr;  // CURLM*
    std::map<Transfer*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace platform
