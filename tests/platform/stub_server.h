// stub_server: a tiny in-process zedroad-server playing the accounts, documents, records and
// development identity endpoints, plus a pump that drives HTTP and the main-thread queue.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/main_thread_queue.h"
#include "platform/curl_http_client.h"
#include "platform/http_client.h"

namespace platform_test {

class StubServer {
public:
    StubServer();
    ~StubServer();

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Lifetime in seconds of the ID tokens it issues (0: already expired when received).
    void SetExpiresIn(int seconds);
    void ForgetRefreshTokens();  // as if the database was reset
    void PutDocument(const std::string& collection, const std::string& uid, nlohmann::json fields);

    int RefreshCount() const;
    int RequestCount(const std::string& path) const;
    std::optional<nlohmann::json> Document(const std::string& collection, const std::string& uid) const;
    std::optional<std::string> Record(const std::string& uid) const;
    std::string LastContentType() const;

private:
    struct Account {
        bool isAnonymous = true;
        std::string displayName;
        std::string email;
    };

    nlohmann::json NewSession(const std::string& uid);
    std::optional<std::string> BearerUid(const httplib::Request& request) const;
    std::optional<std::string> Identity(const nlohmann::json& body, std::string& displayName,
                                        std::string& email) const;
    void Routes();

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    int nextId_ = 1;
    int expiresIn_ = 3600;
    int refreshCount_ = 0;
    std::map<std::string, int> requestCounts_;
    std::string lastContentType_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, std::string> idTokens_;  // token -> uid
    std::map<std::string, std::string> refreshTokens_;
    std::map<std::string, std::string> identities_;  // "playgames:<player>" / "google:<email>" -> uid
    std::map<std::string, std::pair<std::string, std::string>> codes_;         // code -> player id, name
    std::map<std::string, std::pair<std::string, std::string>> googleTokens_;  // token -> e-mail, name
    std::map<std::string, nlohmann::json> documents_;                          // "collection/uid"
    std::map<std::string, std::string> records_;
};

// Polls `http` and drains `queue` until `done` holds; false when the safety deadline passes first.
bool PumpUntil(engine::MainThreadQueue& queue, platform::HttpClient& http, const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(20));

// Binds `server` to a loopback port, serves it on `thread`, and returns once it accepts
// (stop() before that moment would be lost and the thread would never end).
int ListenInBackground(httplib::Server& server, std::thread& thread);

// A loopback port nothing listens on.
int ClosedPort();

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Fixture for the real clients: a stub server, a libcurl client and a private temporary directory.
class ServerTest : public ::testing::Test {
protected:
    std::string CredentialsPath() const { return dir.Path() + "/state/credentials.json"; }
    std::string UnreachableUrl() const { return "http://127.0.0.1:" + std::to_string(ClosedPort()); }

    bool Pump(const std::function<bool()>& done) { return PumpUntil(queue, http, done); }

    // Starts an operation with a callback and pumps until the callback has run.
    template <typename Result, typename Start>
    Result Await(Start start) {
        std::optional<Result> result;
        start([&](Result value) { result = std::move(value); });
        EXPECT_FALSE(result.has_value()) << "completed inside the call";
        EXPECT_TRUE(Pump([&] { return result.has_value(); }));
        return result.value_or(Result{});
    }

    TempDir dir;
    StubServer stub;
    engine::MainThreadQueue queue;
    platform::CurlHttpClient http{queue};
};

}  // namespace platform_test
