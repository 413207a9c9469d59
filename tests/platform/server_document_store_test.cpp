// Tests of the server document client against the stub: per-document order, values taken at
// the call, missing documents, and failures as values.
#include "platform/server_document_store.h"

#include "platform/server_auth_service.h"
#include "stub_server.h"

namespace platform {
namespace {

// Drives the document client through the stub server and checks what reaches the stub as well as
// what comes back. The fixture signs in anonymously to obtain a uid, because the stub only lets a
// user touch the document whose id is that uid. Read and Write wait for one operation at a time;
// tests about ordering call the store directly and pump afterwards.
class ServerDocumentStoreTest : public platform_test::ServerTest {
protected:
    // ASSERT_TRUE leaves only this helper when sign-in fails; the calling test goes on with an
    // empty uid.
    void SignIn() {
        const AuthResult result = Await<AuthResult>([&](AuthCallback done) { auth.SignInAnonymously(done); });
        ASSERT_TRUE(result.Succeeded());
        uid = result.user.uid;
    }

    ReadResult Read(const std::string& collection, const std::string& id) {
        return Await<ReadResult>([&](ReadCallback done) { store.Read(collection, id, done); });
    }

    WriteResult Write(const std::string& collection, const std::string& id, nlohmann::json fields) {
        return Await<WriteResult>([&](WriteCallback done) { store.Write(collection, id, fields, done); });
    }

    ServerAuthService auth{http, queue, ServerAuthConfig{stub.BaseUrl(), CredentialsPath()}};
    // Built from auth, so it has to stay declared after it: members are constructed in declaration
    // order.
    ServerDocumentStore store{http, auth, queue, stub.BaseUrl()};
    std::string uid;
};

TEST_F(ServerDocumentStoreTest, OperationsOnOneDocumentCompleteInCallOrderWithTheValuesOfTheCall) {
    SignIn();
    std::vector<std::string> order;
    ReadResult before, after;
    nlohmann::json record = {{"Coin", 10}, {"character_name", "new_player"}};

    store.Read("players", uid, [&](ReadResult r) { order.push_back("read"), before = r; });
    store.Write("players", uid, record,
                [&](WriteResult w) { order.push_back(w.ok ? "write" : "write failed"); });
    record["Coin"] = 20;  // the game changes its record again before the first write is sent
    store.Write("players", uid, record,
                [&](WriteResult w) { order.push_back(w.ok ? "write" : "write failed"); });
    record["Coin"] = 999;
    store.Read("players", uid, [&](ReadResult r) { order.push_back("read"), after = r; });
    // Nothing may complete inside the calls; callbacks run only once Pump polls and drains.
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(Pump([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"read", "write", "write", "read"}));
    // The stub answers 404 with the code no_document here, which the client must report as a
    // successful read of nothing, not as an error.
    EXPECT_TRUE(before.ok);
    EXPECT_FALSE(before.exists);
    ASSERT_TRUE(after.exists);
    // The second write was called while Coin was 20. Seeing 10 would mean the writes were swapped
    // or one was lost, and 999 that the store looked at the record after the call.
    EXPECT_EQ(after.fields, (nlohmann::json{{"Coin", 20}, {"character_name", "new_player"}}));
    EXPECT_EQ(stub.Document("players", uid), after.fields);
}

TEST_F(ServerDocumentStoreTest, StoredDocumentIsReadWithItsFields) {
    SignIn();
    // Coin is deliberately text: the client hands back the stored type and leaves conversion to
    // its caller.
    stub.PutDocument("players", uid, {{"Coin", "text"}, {"diamond", 3}});
    const ReadResult result = Read("players", uid);
    ASSERT_TRUE(result.ok);
    ASSERT_TRUE(result.exists);
    EXPECT_EQ(result.fields["Coin"], "text");
    EXPECT_EQ(result.fields["diamond"], 3);
}

TEST_F(ServerDocumentStoreTest, FailuresAreErrorValues) {
    // Has to run before SignIn, since it covers operations that have no user.
    const ReadResult signedOut = Read("players", "anyone");
    EXPECT_FALSE(signedOut.ok);
    ASSERT_TRUE(signedOut.error.has_value());
    EXPECT_FALSE(Write("players", "anyone", nlohmann::json::object()).ok);

    SignIn();
    // Only the first row is refused by the stub, as another user's document. The others are
    // malformed ids, a malformed collection, or fields that are not an object, and expect
    // InvalidArgument.
    const struct {
        std::string collection, id;
        nlohmann::json fields;
        std::string expected;  // found in the error's full text
    } cases[] = {
        {"players", "someone-else", nlohmann::json::object(), "403"},
        {"players", "", nlohmann::json::object(), "InvalidArgument"},
        {"..", "x", nlohmann::json::object(), "InvalidArgument"},
        {"players", ".", nlohmann::json::object(), "InvalidArgument"},
        {"players", "PLACEHOLDER", nlohmann::json::array({1, 2}), "InvalidArgument"},
    };
    for (const auto& c : cases) {
        // The uid is known only at run time, so this one id is swapped for it. That row then has a
        // valid path and fails on its array alone.
        const std::string id = c.id == "PLACEHOLDER" ? uid : c.id;
        const ReadResult read = Read(c.collection, id);
        const WriteResult write = Write(c.collection, id, c.fields);
        ASSERT_TRUE(write.error.has_value()) << c.collection << "/" << id;
        EXPECT_FALSE(write.ok);
        EXPECT_NE(write.error->FullText().find(c.expected), std::string::npos) << write.error->FullText();
        // A read carries no fields, so in the array row it is a valid request and no error is
        // expected from it.
        if (c.fields.is_object()) {
            ASSERT_TRUE(read.error.has_value());
            EXPECT_NE(read.error->FullText().find(c.expected), std::string::npos) << read.error->FullText();
        }
    }
}

TEST_F(ServerDocumentStoreTest, UnreachableServerFailsEveryQueuedOperationInOrder) {
    SignIn();
    // Shares the signed-in auth service, which still talks to the stub, so the failure comes from
    // the document request and not from a missing sign-in.
    ServerDocumentStore unreachable(http, auth, queue, UnreachableUrl());
    std::vector<std::string> failures;
    unreachable.Write("players", uid, {{"Coin", 1}},
                      [&](WriteResult w) { failures.push_back(w.error ? w.error->FullText() : "ok"); });
    unreachable.Read("players", uid,
                     [&](ReadResult r) { failures.push_back(r.error ? r.error->FullText() : "ok"); });
    // Waiting for both results shows that a failed write does not hold back the read queued behind
    // it.
    ASSERT_TRUE(Pump([&] { return failures.size() == 2; }));
    for (const auto& text : failures) EXPECT_NE(text.find("TransportError"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform
