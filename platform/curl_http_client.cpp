// curl_http_client: see the header. Nothing here blocks: Poll() runs curl_multi_perform once
// and collects finished transfers; each completion is posted to the main-thread queue.
#include "platform/curl_http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

// Runs HTTP requests on one libcurl multi handle, with a Transfer owning everything a single
// request needs until it ends. Request configures an easy handle and stores its Transfer in
// transfers_, keyed by its own address. Poll must be called repeatedly to move the data, and hands
// each finished transfer to Finish, which takes it out of the map and posts the response. Failures
// to start are posted through the same queue, so a callback does not run inside Request.
CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // Returning any other count would make libcurl abort the transfer with a write error.
    return size * count;
}

void PostError(engine::MainThreadQueue& queue, HttpCallback callback, std::string message) {
    queue.Post([callback = std::move(callback), message = std::move(message)] {
        HttpResponse response;
        response.error = Error{"TransportError", message, {}};
        callback(std::move(response));
    });
}

}  // namespace

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // request body, kept alive for the transfer
    std::string received;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpCallback callback;

    // The easy handle goes first because it still refers to the header list. The body, receive and
    // error buffers are members, so they are destroyed only after this destructor body has run.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

CurlHttpClient::CurlHttpClient(engine::MainThreadQueue& queue, CurlHttpOptions options)
    : queue_(queue), options_(options) {
    static std::once_flag globalInit;
    // curl_global_init is meant to run once per process, before other libcurl calls, however many
    // clients are created.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    // Handles are detached before clearing the map destroys them, and the multi handle goes last.
    // Transfers still running are dropped without their callbacks being called.
    for (auto& [raw, transfer] : transfers_) curl_multi_remove_handle(Multi(multi_), transfer->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

void CurlHttpClient::Request(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!multi_ || !transfer->easy) {
        PostError(queue_, std::move(callback), "could not start an HTTP transfer");
        return;
    }
    transfer->callback = std::move(callback);
    transfer->body = std::move(request.body);
    CURL* easy = transfer->easy;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Stores the Transfer's address so that Poll can get from a finished easy handle back to its
    // map entry. The address stays the same when the unique_ptr moves into the map.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->received);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);

    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // POSTFIELDS below makes libcurl send a POST; for a method such as PUT, this replaces only
        // the verb and the body is sent the same way.
        if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // libcurl keeps this pointer without copying the data, which is why the body lives in the
        // Transfer. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    }

    // No "Expect: 100-continue" round trip for larger bodies.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    if (!request.contentType.empty())
        transfer->headers =
            curl_slist_append(transfer->headers, ("Content-Type: " + request.contentType).c_str());
    for (const auto& [name, value] : request.headers)
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    // The list is not copied either, so it must outlive the transfer; the Transfer's destructor
    // frees it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        PostError(queue_, std::move(transfer->callback), "could not queue an HTTP transfer");
        return;
    }
    // The key is taken beforehand because the unique_ptr is moved in the same call that needs the
    // address.
    Transfer* key = transfer.get();
    transfers_.emplace(key, std::move(transfer));
}

void CurlHttpClient::Poll() {
    if (!multi_ || transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* privateData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        // The result code is read before Finish detaches the handle, since that invalidates the
        // message.
        Finish(reinterpret_cast<Transfer*>(privateData), message->data.result);
    }
}

void CurlHttpClient::Finish(Transfer* raw, int curlCode) {
    auto found = transfers_.find(raw);
    if (found == transfers_.end()) return;
    // Taking ownership here keeps the Transfer alive after its map entry is erased and frees it on
    // return.
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    transfers_.erase(found);
    curl_multi_remove_handle(Multi(multi_), transfer->easy);

    HttpResponse response;
    // CURLE_OK means only that the exchange completed: a 404 arrives here as status 404 with its
    // body and no error.
    if (curlCode == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.body = std::move(transfer->received);
    } else {
        // The error buffer names the host and the cause; it never holds request headers.
        std::string detail = transfer->errorBuffer[0] ? transfer->errorBuffer
                                                      : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        response.error = Error{"TransportError", detail, {}};
    }
    // The response is moved into the queued function, so nothing in it depends on the Transfer
    // destroyed on return.
    queue_.Post([callback = std::move(transfer->callback), response = std::move(response)]() mutable {
        callback(std::move(response));
    });
}

}  // namespace platform
