// A small HTTP stand-in between the game and its server that forwards every request and, when
// told to, answers some of them itself (404, 401, 500...) as a broken network, a proxy or a
// server that is down would.
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace app::testing {

struct Fault {
    Fault(std::string method, std::string pathPrefix, int status,
          std::string body = R"({"error":"injected"})", int times = -1)
        : method(std::move(method)),
          pathPrefix(std::move(pathPrefix)),
          status(status),
          body(std::move(body)),
          times(times) {}

    std::string method;      // "GET", "PUT", "POST"; empty: any
    std::string pathPrefix;  // e.g. "/v1/documents/"
    int status;
    std::string body;
    int times;          // how many requests it answers; -1: until cleared
    std::string unity;  // a game protocol action (the form field "unity"); empty: any request
};

class FaultProxy {
public:
    FaultProxy(std::string targetHost, int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // From now on requests go to this server (one started again on another port).
    void Retarget(std::string host, int port);
    void Inject(Fault fault);
    void Clear();
    // Requests that reached the server (not answered by a fault) with this method and prefix.
    int Forwarded(const std::string& method, const std::string& pathPrefix) const;
    // Game protocol actions that reached the server, in order.
    std::vector<std::string> ForwardedActions() const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response);

    std::string targetHost_;
    int targetPort_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    std::vector<std::pair<std::string, std::string>> forwarded_;
    std::vector<std::string> actions_;
};

}  // namespace app::testing
