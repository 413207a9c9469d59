// fake_http_client: see the header.
#include "platform/fake_http_client.h"

namespace platform {

// Runs the handler inside Request and sends only the delivery of its response through the queue,
// so a handler replaced later does not affect requests already made.
FakeHttpClient::FakeHttpClient(engine::MainThreadQueue& queue) : queue_(queue) {}

void FakeHttpClient::Request(HttpRequest request, HttpCallback callback) {
    HttpResponse response;
    if (handler_) {
        response = handler_(request);
    } else {
        response.error = Error{"TransportError", "connection refused", {}};
    }
    // Recorded after the handler has read it, since the move empties the local request.
    requests_.push_back(std::move(request));
    queue_.Post([callback = std::move(callback), response = std::move(response)]() mutable {
        callback(std::move(response));
    });
}

}  // namespace platform
