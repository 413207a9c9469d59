// The embeddable server: ephemeral port, clean stop, and state that survives a restart.
#include "server/server.h"

#include "server_fixture.h"

namespace server {
namespace {

using server::testing::Reply;
using server::testing::ServerTest;

using ServerLifecycleTest = ServerTest;

TEST_P(ServerLifecycleTest, EphemeralPortAndBaseUrl) {
    EXPECT_GT(server->Port(), 0);
    // The address must carry the port reported by the running server, as a caller cannot know an
    // ephemeral one beforehand.
    EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(server->Port()));
}

TEST_P(ServerLifecycleTest, TokensAndDocumentsSurviveARestart) {
    nlohmann::json session = SignUp();
    std::string path = "/v1/documents/players/" + session["uid"].get<std::string>();
    ASSERT_EQ(Send("PUT", path, R"({"Coin":5})", session["idToken"]).status, 200);

    server->Stop();
    server->Stop();  // a second stop does nothing
    // The old server object is gone before the new one starts, so the document read below cannot
    // come from its memory.
    server.reset();
    StartServer();

    // The session from before the restart is used again: the new server must accept tokens that it
    // did not issue itself.
    Reply read = Send("GET", path, "", session["idToken"]);
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.json["fields"]["Coin"], 5);
    EXPECT_EQ(Post("/v1/auth/refresh", {{"refreshToken", session["refreshToken"]}}).status, 200);
}

TEST_P(ServerLifecycleTest, APortInUseIsAnErrorNotASharedPort) {
    ServerOptions options;
    options.database = address;
    options.secretFile = dir.File("secret");
    // Database and secret file are those of the running server, which leaves the taken port as the
    // expected reason for the failure.
    options.port = server->Port();
    options.logToStderr = false;
    auto second = Server::Start(options);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.GetError().kind, ErrorKind::Unavailable);
    // The failed start must not disturb the first server, which still answers.
    EXPECT_EQ(Send("GET", "/healthz").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerLifecycleTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

TEST(ServerStart, BadDatabaseAddressIsAnError) {
    ServerOptions options;
    options.database = "nowhere:at-all";
    options.logToStderr = false;
    auto started = Server::Start(options);
    ASSERT_FALSE(started);
    // A malformed address is Invalid, unlike the taken port above, which is Unavailable.
    EXPECT_EQ(started.GetError().kind, ErrorKind::Invalid);
}

}  // namespace
}  // namespace server
