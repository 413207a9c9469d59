// FaultProxy: see the header.
#include "fault_proxy.h"

namespace app::testing {

// Listens on a loopback port and passes each request to the current target, unless an injected
// fault matches and answers in its place. Handle runs on the HTTP server's threads while a test
// calls the other methods from its own, so mutex_ guards the target, the faults and the records of
// what was forwarded. Faults are tried in the order they were injected and the first match wins.
FaultProxy::FaultProxy(std::string targetHost, int targetPort)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    server_.Get(".*", handler);
    server_.Put(".*", handler);
    server_.Post(".*", handler);
    server_.set_tcp_nodelay(true);
    // Binding comes before the thread starts so that port_ is set by the time BaseUrl can be
    // called. Listening blocks, hence the thread, and the constructor returns only once the server
    // is running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
}

FaultProxy::~FaultProxy() {
    // Stopping must come before the join: it makes listen_after_bind return, and without it the
    // join would wait forever.
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

// Host and port change under one lock, so no request pairs the new host with the old port. A
// request that has already copied the target still goes to the old one.
void FaultProxy::Retarget(std::string host, int port) {
    std::lock_guard lock(mutex_);
    targetHost_ = std::move(host);
    targetPort_ = port;
}

void FaultProxy::Inject(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

// The records of forwarded requests stay, so counts run on over the proxy's whole life.
void FaultProxy::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

int FaultProxy::Forwarded(const std::string& method, const std::string& pathPrefix) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    // rfind from position 0 tests for a prefix: "/v1/documents/a" counts for "/v1/documents/". The
    // method must match exactly; unlike in a Fault, an empty one is no wildcard.
    for (const auto& [m, path] : forwarded_) count += m == method && path.rfind(pathPrefix, 0) == 0;
    return count;
}

std::vector<std::string> FaultProxy::ForwardedActions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

void FaultProxy::Handle(const httplib::Request& request, httplib::Response& response) {
    const std::string unity = request.has_param("unity") ? request.get_param_value("unity") : std::string();
    std::string host;
    int port = 0;
    {
        // The lock ends before the request is forwarded, so a slow target holds up neither other
        // requests nor Inject.
        std::lock_guard lock(mutex_);
        host = targetHost_;
        port = targetPort_;
        for (Fault& fault : faults_) {
            if (fault.times == 0) continue;
            if (!fault.unity.empty() && fault.unity != unity) continue;
            if (!fault.method.empty() && fault.method != request.method) continue;
            if (request.path.rfind(fault.pathPrefix, 0) != 0) continue;
            // With times 2 the count goes 2, 1, 0 and the third matching request passes by this
            // fault. The default -1 is never lowered, so it lasts until Clear.
            if (fault.times > 0) --fault.times;
            response.status = fault.status;
            response.set_content(fault.body, fault.unity.empty() ? "application/json" : "text/plain");
            return;
        }
        // Recorded before the call goes out, so a request that ends in the 502 below is counted
        // too.
        forwarded_.emplace_back(request.method, request.path);
        if (!unity.empty()) actions_.push_back(unity);
    }
    httplib::Client client(host, port);
    httplib::Headers headers;
    // No other request headers are copied; the content type travels separately, as an argument of
    // Put and Post.
    for (const char* name : {"Authorization", "If-Match", "Accept"})
        if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
    std::string target = request.path;
    if (!request.params.empty()) target += "?" + httplib::detail::params_to_query_str(request.params);
    const std::string type =
        request.has_header("Content-Type") ? request.get_header_value("Content-Type") : "application/json";
    httplib::Result result = request.method == "GET"   ? client.Get(target, headers)
                             : request.method == "PUT" ? client.Put(target, headers, request.body, type)
                                                       : client.Post(target, headers, request.body, type);
    // An empty result means no HTTP response came back at all. An error status from the target is
    // a result and is passed on unchanged.
    if (!result) {
        response.status = 502;
        response.set_content(R"({"error":"bad gateway"})", "application/json");
        return;
    }
    response.status = result->status;
    response.set_content(result->body, result->get_header_value("Content-Type"));
}

}  // namespace app::testing
