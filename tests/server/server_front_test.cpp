// The server behind its front: one body limit for every kind of body, and a request log that
// no path can add a line to.
#include <gtest/gtest.h>

#include "server/server_log.h"
#include "server_fixture.h"

namespace server {
namespace {

using server::testing::Reply;
using server::testing::ServerTest;

using ServerFrontTest = ServerTest;

TEST_P(ServerFrontTest, TheBodyLimitIsTheSameForJsonAndFormBodies) {
    nlohmann::json session = SignUp();
    std::string token = session["idToken"];
    std::string under(20 * 1024, 'x');  // well over the 8 KiB the old front allowed for forms
    std::string over(65 * 1024, 'x');
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        int status;
    } cases[] = {
        {"form under the limit", "/mortavel.php", "unity=no_such_action&pad=" + under, 400},
        {"form over the limit", "/mortavel.php", "unity=skorcekme&pad=" + over, 413},
        {"JSON under the limit", "/v1/auth/refresh", R"({"refreshToken":")" + under + R"("})", 401},
        {"JSON over the limit", "/v1/auth/refresh", R"({"refreshToken":")" + over + R"("})", 413},
    };
    for (const Case& c : cases) {
        httplib::Headers headers = {{"Authorization", "Bearer " + token}};
        const char* type =
            c.path == "/mortavel.php" ? "application/x-www-form-urlencoded" : "application/json";
        auto result = client->Post(c.path, headers, c.body, type);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body.substr(0, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerFrontTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

TEST(ServerLogEscaping, ControlCharactersAndBackslashesBecomeHexEscapes) {
    struct Case {
        std::string text;
        std::string logged;
    } cases[] = {
        {"GET /healthz 200", "GET /healthz 200"},
        {"/a\r\nzedroad-server info: forged", "/a\\x0d\\x0azedroad-server info: forged"},
        {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\x09del\\x7f"},
        {"back\\x0a", "back\\x5cx0a"},   // an escape typed by the client stays told apart
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 passes unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeLogText(c.text), c.logged);
}

// An encoded CR/LF in the path reaches the log as text on the request's own line.
TEST(ServerLogEscaping, AnEncodedLineBreakInThePathCannotForgeALogLine) {
    server::testing::TempDir dir;
    ServerOptions options;
    options.database = "sqlite:" + dir.File("zedroad.db");
    options.secretFile = dir.File("secret");
    options.logToStderr = true;
    ::testing::internal::CaptureStderr();
    {
        auto started = Server::Start(options);
        ASSERT_TRUE(started) << started.GetError().message;
        httplib::Client client((*started)->Host(), (*started)->Port());
        auto result = client.Get("/x%0d%0azedroad-server%20info:%20forged");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GET /x\\x0d\\x0azedroad-server info: forged 404 "), std::string::npos) << log;
    EXPECT_EQ(log.find("\nzedroad-server info: forged"), std::string::npos) << log;
}

}  // namespace
}  // namespace server
