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
#include <vector>

namespace tools::testing {

struct Fault {
    std::string method;      // "GET", "PUT", "POST"; empty: any
    std::string pathPrefix;  // e.g. "/v1/documents/"
    int status = 500;
    std::string body = R"({"error":"injected"})";
    int times = -1;  // how many requests it answers; -1: until cleared
};

class FaultProxy {
public:
    FaultProxy(std::string targetHost, int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Inject(Fault fault);
    void Clear();
    // Requests that reached the server (not answered by a fault) with this method and prefix.
    int Forwarded(const std::string& method, const std::string& pathPrefix) const;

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
};

}  // namespace tools::testing
