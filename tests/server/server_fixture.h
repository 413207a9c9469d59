// A server started in-process on an ephemeral port over one backend, and a small JSON client.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/server.h"
#include "test_backends.h"

namespace server::testing {

inline const std::string kTestSecret = "server-test-secret-0123456789abcdef";

// What Send got back. status stays 0 when no HTTP response arrived, so a test comparing it with a
// real code fails instead of reading a missing result.
struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json json;  // discarded when the body is not JSON
};

// Starts a Server over the backend named by the test parameter (or skips).
class ServerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        address = BackendAddress(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before StartServer passes its path on.
        std::ofstream(dir.File("secret")) << kTestSecret << "\n";
        StartServer();
    }

    // A test may call this again for other options; the address and the secret file stay the same.
    // The new server starts before the assignment below destroys the old one, unless the test
    // resets server first. A failed start returns from this function only, leaving server and
    // client as they were.
    void StartServer(bool devIdentity = true, double rateLimit = ServerOptions{}.rateLimit) {
        ServerOptions options;
        options.rateLimit = rateLimit;
        options.database = address;
        options.secretFile = dir.File("secret");
        options.threads = 4;
        options.devIdentity = devIdentity;
        options.logToStderr = false;
        auto started = Server::Start(options);
        ASSERT_TRUE(started) << started.GetError().message;
        server = std::move(started.Value());
        client = std::make_unique<httplib::Client>(server->Host(), server->Port());
    }

    // Any method other than GET and PUT goes out as a POST, and a GET drops the body.
    Reply Send(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "", const httplib::Headers& extra = {}) {
        httplib::Headers headers = extra;
        // Headers is a multimap, so an Authorization given in extra would be sent beside this one,
        // not replaced.
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result result = method == "GET"   ? client->Get(path, headers)
                                 : method == "PUT" ? client->Put(path, headers, body, "application/json")
                                                   : client->Post(path, headers, body, "application/json");
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.body = result->body;
        // With exceptions turned off, a body that is not JSON gives a discarded value instead of
        // throwing.
        reply.json = nlohmann::json::parse(reply.body, nullptr, false);
        return reply;
    }

    Reply Post(const std::string& path, const nlohmann::json& body, const std::string& token = "") {
        return Send("POST", path, body.dump(), token);
    }

    // A new anonymous session.
    nlohmann::json SignUp() {
        Reply reply = Send("POST", "/v1/auth/anonymous");
        // ASSERT macros work only in functions returning void, so a bad status is recorded and the
        // test goes on with whatever came back.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json;
    }

    std::string PlayGamesCode(const std::string& playerId, const std::string& name = "Player") {
        Reply reply = Post("/v1/dev/playgames/code", {{"playerId", playerId}, {"displayName", name}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        // A missing code gives an empty string, but value throws when the reply is not a JSON
        // object.
        return reply.json.value("code", "");
    }

    std::string GoogleToken(const std::string& email, const std::string& name = "Someone") {
        Reply reply = Post("/v1/dev/google/token", {{"email", email}, {"name", name}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json.value("idToken", "");
    }

    // An identifier no earlier run of the tests used (the PostgreSQL database is shared).
    static std::string Unique(const std::string& stem) { return stem + "-" + RandomTag(); }
    static std::string RandomTag();

    // Declared first and so destroyed last, after the client and the server that uses files in it.
    TempDir dir;
    std::string address;
    std::unique_ptr<Server> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace server::testing
