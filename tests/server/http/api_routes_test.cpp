// The /v1 HTTP contract end to end, on every storage backend: sign-up, sign-in, linking,
// refresh, bearer checks, player documents, realtime records and refused requests.
#include "server/http/api_routes.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../server_fixture.h"
#include "server/auth/tokens.h"
#include "server/clock.h"

namespace server {
namespace {

using nlohmann::json;
using server::testing::Reply;
using server::testing::ServerTest;

using ApiTest = ServerTest;

// The session must hold a string uid: on a const json, operator[] cannot insert a missing key, and
// asking for one is undefined. Pairing this path with another session's token is how the tests
// below address someone else's data.
std::string DocumentPath(const json& session) {
    return "/v1/documents/players/" + session["uid"].get<std::string>();
}
std::string RecordPath(const json& session) {
    return "/v1/records/users/" + session["uid"].get<std::string>();
}
std::string Token(const json& session) {
    return session["idToken"].get<std::string>();
}

// ---- accounts

TEST_P(ApiTest, AnonymousSignUpGivesAWorkingAnonymousSession) {
    json session = SignUp();
    EXPECT_TRUE(session["isAnonymous"].get<bool>());
    EXPECT_EQ(session["expiresIn"], 3600);
    // The refresh test below sends a made-up token of this same length, so its refusal there
    // cannot be put down to the size.
    EXPECT_EQ(session["refreshToken"].get<std::string>().size(), 64u);
    EXPECT_EQ(session["displayName"], "");
    EXPECT_EQ(session["email"], "");

    // The user is compared as a whole object, so an extra field in the reply fails the test just
    // as a missing one does.
    Reply user = Send("GET", "/v1/auth/user", "", Token(session));
    ASSERT_EQ(user.status, 200) << user.body;
    EXPECT_EQ(user.json,
              json({{"uid", session["uid"]}, {"isAnonymous", true}, {"displayName", ""}, {"email", ""}}));
    EXPECT_NE(SignUp()["uid"], session["uid"]);
}

TEST_P(ApiTest, PlayGamesCodeWorksOnceAndTheSamePlayerKeepsTheSameUid) {
    std::string player = Unique("player");
    std::string code = PlayGamesCode(player, "Mehmet");
    Reply first = Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", code}});
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_FALSE(first.json["isAnonymous"].get<bool>());
    EXPECT_EQ(first.json["displayName"], "Mehmet");

    // The request is as well formed as the first one, so the answer is 401 for a spent code and
    // not 400.
    Reply reused = Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", code}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_TRUE(reused.json.contains("error"));

    // A second code for the same player: the uid has to follow the player id, not the code that
    // was presented.
    Reply again = Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", PlayGamesCode(player)}});
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json["uid"], first.json["uid"]);

    // The counterpart of the check above: a server that gave one uid to everybody would pass
    // without it.
    Reply other =
        Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", PlayGamesCode(Unique("player"))}});
    ASSERT_EQ(other.status, 200);
    EXPECT_NE(other.json["uid"], first.json["uid"]);
}

TEST_P(ApiTest, GoogleTokenSignsInWithNameAndAddress) {
    std::string email = Unique("someone") + "@example.com";
    Reply first =
        Post("/v1/auth/signin", {{"provider", "google"}, {"idToken", GoogleToken(email, "Zeynep")}});
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_FALSE(first.json["isAnonymous"].get<bool>());
    EXPECT_EQ(first.json["email"], email);
    EXPECT_EQ(first.json["displayName"], "Zeynep");

    // This token is made without the name argument, and the same address still has to lead to the
    // same account.
    Reply second = Post("/v1/auth/signin", {{"provider", "google"}, {"idToken", GoogleToken(email)}});
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.json["uid"], first.json["uid"]);

    std::string forged = GoogleToken(email);
    // The conditional guarantees a real change: an 'A' becomes 'B', and anything else becomes 'A'.
    // The very last character is a poor choice in unpadded base64url, because some of its bits may
    // be unused and altering them can leave the decoded bytes the same.
    forged[forged.size() - 5] = forged[forged.size() - 5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Post("/v1/auth/signin", {{"provider", "google"}, {"idToken", forged}}).status, 401);
    // A provider the server does not know is a bad request, 400, unlike the failed proof of
    // identity above, which is 401.
    EXPECT_EQ(Post("/v1/auth/signin", {{"provider", "facebook"}, {"idToken", "x"}}).status, 400);
}

TEST_P(ApiTest, LinkKeepsTheUidAndItsDocumentAndMakesTheAccountPermanent) {
    json session = SignUp();
    // The document is stored while the account is still anonymous, so reading it back after the
    // link shows that the data came along with the uid.
    ASSERT_EQ(Send("PUT", DocumentPath(session), R"({"Coin":42})", Token(session)).status, 200);

    std::string email = Unique("linked") + "@example.com";
    // Linking needs two proofs at once: the bearer says which account is extended, the body says
    // which identity is added to it.
    Reply linked = Post("/v1/auth/link", {{"provider", "google"}, {"idToken", GoogleToken(email, "Can")}},
                        Token(session));
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_EQ(linked.json["uid"], session["uid"]);
    EXPECT_FALSE(linked.json["isAnonymous"].get<bool>());
    EXPECT_EQ(linked.json["email"], email);
    EXPECT_EQ(linked.json["displayName"], "Can");

    // The new ID token reads the same document; a later sign-in with the identity finds the uid.
    Reply document = Send("GET", DocumentPath(session), "", linked.json["idToken"]);
    ASSERT_EQ(document.status, 200);
    EXPECT_EQ(document.json["fields"]["Coin"], 42);
    Reply signIn = Post("/v1/auth/signin", {{"provider", "google"}, {"idToken", GoogleToken(email)}});
    EXPECT_EQ(signIn.json["uid"], session["uid"]);
}

TEST_P(ApiTest, IdentityOfAnotherAccountCannotBeLinked) {
    std::string email = Unique("taken") + "@example.com";
    // This sign-in creates the account that owns the address, which is what makes the link below a
    // conflict.
    ASSERT_EQ(Post("/v1/auth/signin", {{"provider", "google"}, {"idToken", GoogleToken(email)}}).status, 200);

    json anonymous = SignUp();
    Reply linked =
        Post("/v1/auth/link", {{"provider", "google"}, {"idToken", GoogleToken(email)}}, Token(anonymous));
    EXPECT_EQ(linked.status, 409);
    // The refused link must not leave the account half converted, so it is read again and still
    // has to be anonymous.
    Reply user = Send("GET", "/v1/auth/user", "", Token(anonymous));
    EXPECT_TRUE(user.json["isAnonymous"].get<bool>());

    // Without a valid bearer the link is refused before the code is spent.
    std::string code = PlayGamesCode(Unique("player"));
    EXPECT_EQ(Post("/v1/auth/link", {{"provider", "playgames"}, {"code", code}}).status, 401);
    EXPECT_EQ(Post("/v1/auth/link", {{"provider", "playgames"}, {"code", code}}, Token(anonymous)).status,
              200);

    // A link refused with 409 leaves its code usable: here for the player's own sign-in.
    std::string player = Unique("player");
    Reply owner = Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", PlayGamesCode(player)}});
    ASSERT_EQ(owner.status, 200) << owner.body;
    // A new code for a player who already has an account. The link fails because of that owner,
    // and the sign-in after it can succeed only if the 409 did not use the code up.
    std::string again = PlayGamesCode(player);
    EXPECT_EQ(Post("/v1/auth/link", {{"provider", "playgames"}, {"code", again}}, Token(SignUp())).status,
              409);
    Reply signIn = Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", again}});
    EXPECT_EQ(signIn.status, 200) << signIn.body;
    EXPECT_EQ(signIn.json["uid"], owner.json["uid"]);
}

TEST_P(ApiTest, RefreshGivesAWorkingIdTokenForTheSameUser) {
    json session = SignUp();
    Reply refreshed = Post("/v1/auth/refresh", {{"refreshToken", session["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    EXPECT_EQ(refreshed.json["uid"], session["uid"]);
    // Refreshing does not rotate the refresh token: the same one comes back and stays the one to
    // keep.
    EXPECT_EQ(refreshed.json["refreshToken"], session["refreshToken"]);
    EXPECT_EQ(Send("GET", "/v1/auth/user", "", refreshed.json["idToken"]).status, 200);

    EXPECT_EQ(Post("/v1/auth/refresh", {{"refreshToken", std::string(64, 'a')}}).status, 401);
    // The ID token is no refresh token.
    EXPECT_EQ(Post("/v1/auth/refresh", {{"refreshToken", session["idToken"]}}).status, 401);
}

TEST_P(ApiTest, MissingBadOrExpiredBearerIsRefused) {
    json session = SignUp();
    // The signer shares the test server's secret, so its tokens differ from real ones only where a
    // case below makes them differ. The last check of the test confirms this by having one
    // accepted.
    TokenSigner signer(server::testing::kTestSecret);
    std::string uid = session["uid"];
    std::string tampered = Token(session);
    // Changes the second-to-last character before the first dot; in "abcd.ef" the dot is at 4, so
    // index 2 changes from 'c' to 'b'. XOR with 1 cannot leave a character as it was. The token
    // must have a dot at index 2 or later, or the index falls outside the string.
    tampered[tampered.find('.') - 2] ^= 1;
    // The expired and foreign-secret rows are each wrong in one respect only. The expired one has
    // the right secret but was issued one second longer ago than a token lives; the foreign one is
    // fresh but signed with another secret.
    struct Case {
        const char* what;
        std::string token;
    } cases[] = {
        {"missing", ""},
        {"tampered", tampered},
        {"expired", IssueIdToken(signer, uid, true, NowSeconds() - kIdTokenLifetimeSeconds - 1)},
        {"other server's secret",
         IssueIdToken(TokenSigner("a-different-server-secret-0000"), uid, true, NowSeconds())},
        {"garbage", "not-a-token"},
    };
    // Each token is tried on a read and on a write, because the write is what the 404 after the
    // loop depends on: had one PUT slipped through, a document would be there.
    for (const Case& c : cases) {
        EXPECT_EQ(Send("GET", "/v1/auth/user", "", c.token).status, 401) << c.what;
        EXPECT_EQ(Send("PUT", DocumentPath(session), "{}", c.token).status, 401) << c.what;
    }
    EXPECT_EQ(Send("GET", DocumentPath(session), "", Token(session)).status, 404);  // nothing was written
    // A fresh token of the same secret is accepted.
    EXPECT_EQ(Send("GET", "/v1/auth/user", "", IssueIdToken(signer, uid, true, NowSeconds())).status, 200);
}

// ---- documents and records

TEST_P(ApiTest, DocumentIsMissingThenStoredWholeThenReplacedNotMerged) {
    json session = SignUp();
    Reply missing = Send("GET", DocumentPath(session), "", Token(session));
    EXPECT_EQ(missing.status, 404);
    // The machine-readable code is compared along with the message, so changing either one breaks
    // this test.
    EXPECT_EQ(missing.json, json({{"error", "no document"}, {"code", "no_document"}}));

    // The values mix a whole double, a string, an integer and a fraction. The json library
    // compares integers and doubles by value, so the check below does not fix how a number is
    // spelled in the reply.
    json record = {
        {"Coin", 16777216.0}, {"character_name", "new_player"}, {"camera_angle", 1}, {"music_volume", 0.5}};
    Reply put = Send("PUT", DocumentPath(session), record.dump(), Token(session));
    ASSERT_EQ(put.status, 200) << put.body;
    EXPECT_EQ(put.json, json({{"ok", true}, {"version", 1}}));
    Reply read = Send("GET", DocumentPath(session), "", Token(session));
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.json, json({{"fields", record}, {"version", 1}}));

    // The new body shares no key with the old one. A merge would keep Coin and the three other
    // fields, while a replacement leaves diamond alone. The version rises to 2 although the write
    // named none.
    ASSERT_EQ(Send("PUT", DocumentPath(session), R"({"diamond":3})", Token(session)).status, 200);
    EXPECT_EQ(Send("GET", DocumentPath(session), "", Token(session)).json,
              json({{"fields", {{"diamond", 3}}}, {"version", 2}}));
}

// A write names the version it replaces; a write made from an older version is refused and the
// newer document stays. Writes without a version (older clients) still replace whatever is there.
TEST_P(ApiTest, VersionedWritesRefuseStaleVersions) {
    json session = SignUp();
    const std::string token = Token(session);
    const std::string path = DocumentPath(session);
    // For steps that send the header only; a step with a null version must bypass this helper, as
    // the loop below does.
    auto put = [&](const std::string& body, const char* version) {
        return Send("PUT", path, body, token, {{"If-Match", version}});
    };
    // The steps share one document and depend on their order. "0" stands for no document yet, so
    // it works once and is stale afterwards. Only the four steps with status 200 raise the
    // version, from 1 to 4; a well-formed but wrong version gives 409, and one that is no valid
    // number gives 400. A new step inserted in the middle shifts the versions of those after it.
    struct Step {
        const char* what;
        std::string body;
        const char* ifMatch;  // nullptr: no header
        int status;
        int versionAfter;
    } steps[] = {
        {"first save of a new player", R"({"Coin":1})", "0", 200, 1},
        {"a second new player on another device", R"({"Coin":99})", "0", 409, 1},
        {"save from the current version", R"({"Coin":2})", "1", 200, 2},
        {"pending copy made from version 1", R"({"Coin":50})", "1", 409, 2},
        {"quoted version", R"({"Coin":3})", "\"2\"", 200, 3},
        {"a version from the future", R"({"Coin":4})", "9", 409, 3},
        {"not a number", R"({"Coin":5})", "abc", 400, 3},
        {"negative", R"({"Coin":5})", "-1", 400, 3},
        {"older client without a version", R"({"Coin":6})", nullptr, 200, 4},
    };
    for (const Step& step : steps) {
        Reply reply = step.ifMatch ? put(step.body, step.ifMatch) : Send("PUT", path, step.body, token);
        EXPECT_EQ(reply.status, step.status) << step.what << ": " << reply.body;
        // A conflict reports the version now stored, so a client can tell what it lost to without
        // another read.
        if (step.status == 409) {
            EXPECT_EQ(reply.json["code"], "stale_version") << step.what;
            EXPECT_EQ(reply.json["version"], step.versionAfter) << step.what;
        }
        // Read back after refused steps too, since a refusal that still raised the counter would
        // make the next honest write stale.
        EXPECT_EQ(Send("GET", path, "", token).json["version"], step.versionAfter) << step.what;
    }
    // Only the last accepted body is left; 99, 50, 4 and 5 came from refused steps.
    EXPECT_EQ(Send("GET", path, "", token).json["fields"], json({{"Coin", 6}}));
}

TEST_P(ApiTest, RecordKeepsTheRawJsonTextAndIsReplacedWhole) {
    json session = SignUp();
    EXPECT_EQ(Send("GET", RecordPath(session), "", Token(session)).status, 404);
    // The spaces inside the braces and the escaped quote are deliberate input: parsing and writing
    // the JSON again would normally drop the spaces, and the byte comparison below would notice.
    const std::string text = R"({ "email": "a\"quote@example.com", "score": 0 })";
    ASSERT_EQ(Send("PUT", RecordPath(session), text, Token(session)).status, 200);
    Reply read = Send("GET", RecordPath(session), "", Token(session));
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body, text);
    // The second text has no email, so a merge with the first would show up in the body.
    ASSERT_EQ(Send("PUT", RecordPath(session), R"({ "score": 0 })", Token(session)).status, 200);
    EXPECT_EQ(Send("GET", RecordPath(session), "", Token(session)).body, R"({ "score": 0 })");
}

TEST_P(ApiTest, NobodyReadsOrWritesAnotherUsersDocumentOrRecord) {
    // Both sessions are valid, so the refusals below are 403, about ownership, and not the 401 of
    // a bad bearer.
    json owner = SignUp();
    json other = SignUp();
    ASSERT_EQ(Send("PUT", DocumentPath(owner), R"({"Coin":1})", Token(owner)).status, 200);
    ASSERT_EQ(Send("PUT", RecordPath(owner), R"({ "score": 0 })", Token(owner)).status, 200);

    EXPECT_EQ(Send("GET", DocumentPath(owner), "", Token(other)).status, 403);
    EXPECT_EQ(Send("PUT", DocumentPath(owner), R"({"Coin":999})", Token(other)).status, 403);
    EXPECT_EQ(Send("GET", RecordPath(owner), "", Token(other)).status, 403);
    EXPECT_EQ(Send("PUT", RecordPath(owner), R"({ "score": 999 })", Token(other)).status, 403);

    // The owner's own read shows that the refused writes of 999 did not reach the storage.
    EXPECT_EQ(Send("GET", DocumentPath(owner), "", Token(owner)).json["fields"]["Coin"], 1);
    EXPECT_EQ(Send("GET", RecordPath(owner), "", Token(owner)).body, R"({ "score": 0 })");
}

TEST_P(ApiTest, RefusedWritesAnswerWithTheirStatusAndChangeNothing) {
    json session = SignUp();
    std::string token = Token(session);
    // Known values are stored first, so that the end of the test can tell whether a refused write
    // left a trace.
    ASSERT_EQ(Send("PUT", DocumentPath(session), R"({"Coin":7})", token).status, 200);
    ASSERT_EQ(Send("PUT", RecordPath(session), R"({ "score": 7 })", token).status, 200);

    // Valid JSON of 65546 bytes: 65536 for the padding and 10 for the text around it. Since it
    // would parse, 413 can only be about its size.
    std::string oversized = R"({"pad":")" + std::string(64 * 1024, 'x') + R"("})";
    // The unknown collection is asked for with the caller's own uid, so its 404 is about the
    // collection. The malformed id is not the caller's uid either, yet gives 400 and not 403: the
    // form of an id is judged before its ownership.
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    } cases[] = {
        {"malformed JSON document", "PUT", DocumentPath(session), R"({"Coin":)", 400},
        {"document that is no object", "PUT", DocumentPath(session), "[1,2]", 400},
        {"oversized document", "PUT", DocumentPath(session), oversized, 413},
        {"malformed record", "PUT", RecordPath(session), "{ score", 400},
        {"oversized record", "PUT", RecordPath(session), oversized, 413},
        {"unknown collection", "PUT", "/v1/documents/cars/" + session["uid"].get<std::string>(), "{}", 404},
        {"invalid id", "PUT", "/v1/documents/players/bad.id", "{}", 400},
        {"over-long id", "GET", "/v1/documents/players/" + std::string(129, 'a'), "", 400},
        {"malformed sign-in", "POST", "/v1/auth/signin", "{oops", 400},
        {"sign-in without code", "POST", "/v1/auth/signin", R"({"provider":"playgames"})", 400},
        {"unknown route", "GET", "/v1/nothing", "", 404},
    };
    for (const Case& c : cases) {
        Reply reply = Send(c.method, c.path, c.body, token);
        EXPECT_EQ(reply.status, c.status) << c.what;
        // The is_object test has to come first: looking up a string key in an array or a plain
        // value would throw instead of failing the check.
        EXPECT_TRUE(reply.json.is_object() && reply.json["error"].is_string())
            << c.what << ": " << reply.body;
    }
    // Version 1 is the count after the first write alone, so none of the refused ones was counted.
    EXPECT_EQ(Send("GET", DocumentPath(session), "", token).json,
              json({{"fields", {{"Coin", 7}}}, {"version", 1}}));
    EXPECT_EQ(Send("GET", RecordPath(session), "", token).body, R"({ "score": 7 })");
}

// ---- the listener

TEST_P(ApiTest, PostWithoutAnyBodyIsServedAtOnce) {
    // A raw socket gives full control of the headers; an HTTP client library may add a
    // Content-Length of its own to an empty POST.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server->Port()));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With neither Content-Length nor Transfer-Encoding, an HTTP/1.1 request has no body, so the
    // server must not wait for one. Connection: close makes it hang up after the reply, which is
    // what ends the read loop below.
    const std::string request = "POST /v1/auth/anonymous HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    // The reply may arrive in several pieces. The loop ends on 0, when the server has closed, and
    // also on -1, when reading fails.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    close(fd);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    // Expects compact JSON, with no space after the colon.
    EXPECT_NE(answer.find("\"isAnonymous\":true"), std::string::npos);
}

TEST_P(ApiTest, HealthCheckAnswersOk) {
    Reply reply = Send("GET", "/healthz");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
}

// Runs each ApiTest once for every entry in kBackends, so an expectation added above has to hold
// on all of them.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

// ---- switched-off development identity

using NoDevIdentityTest = ServerTest;

// The alias names the same fixture class, but the test framework groups tests by the name written
// here. That gives this test its own instantiation, apart from the ApiTest one.
TEST_P(NoDevIdentityTest, DevRoutesAreAbsentButSignInStillAnswers) {
    // The fixture's server is already running, so it is stopped before another is started with the
    // development routes off.
    server->Stop();
    StartServer(false);
    // The bodies are complete, so a 404 here means that the route itself is absent.
    EXPECT_EQ(Post("/v1/dev/playgames/code", {{"playerId", "p"}, {"displayName", "P"}}).status, 404);
    EXPECT_EQ(Post("/v1/dev/google/token", {{"email", "a@b.c"}, {"name", "A"}}).status, 404);
    // The sign-in route still exists and refuses an unknown code with 401; a 404 would mean it had
    // gone together with the development routes.
    EXPECT_EQ(Post("/v1/auth/signin", {{"provider", "playgames"}, {"code", "0000"}}).status, 401);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, NoDevIdentityTest, ::testing::Values("sqlite"),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
