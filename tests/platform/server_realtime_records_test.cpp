// Tests of the server realtime-records client: raw JSON stored as sent, paths validated.
#include "platform/server_realtime_records.h"

#include "platform/server_auth_service.h"
#include "stub_server.h"

namespace platform {
namespace {

// Writes raw JSON text through the records client and compares it with what the stub kept. Each
// test signs in by itself, because one of them needs a write made before any sign-in.
class ServerRealtimeRecordsTest : public platform_test::ServerTest {
protected:
    WriteResult WriteRaw(const std::string& path, const std::string& raw) {
        return Await<WriteResult>([&](RecordCallback done) { records.WriteRaw(path, raw, done); });
    }

    ServerAuthService auth{http, queue, ServerAuthConfig{stub.BaseUrl(), CredentialsPath()}};
    ServerRealtimeRecords records{http, auth, queue, stub.BaseUrl()};
};

TEST_F(ServerRealtimeRecordsTest, RawJsonIsStoredExactlyAsSent) {
    const std::string uid =
        Await<AuthResult>([&](AuthCallback done) { auth.SignInAnonymously(done); }).user.uid;
    // The spaces and the escaped quote matter: parsing and dumping this text again would drop the
    // spaces, and the comparison below would fail.
    const std::string raw = R"({ "email": "a\"b@example.com", "score": 0 })";
    const WriteResult result = WriteRaw("users/" + uid, raw);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(stub.Record(uid), raw);
    EXPECT_EQ(stub.LastContentType(), "application/json");
}

TEST_F(ServerRealtimeRecordsTest, RefusedWritesAreErrorValues) {
    EXPECT_TRUE(WriteRaw("users/nobody", "{}").error.has_value());  // not signed in
    // The uid is not kept because no row below writes to the user's own record.
    Await<AuthResult>([&](AuthCallback done) { auth.SignInAnonymously(done); });
    // The 403 row has a well-formed path and is refused by the stub; the rest have an empty path
    // or an empty or dot-dot segment.
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"users/someone-else", "403"},   {"", "InvalidArgument"},           {"users/", "InvalidArgument"},
        {"users//x", "InvalidArgument"}, {"users/../x", "InvalidArgument"},
    };
    for (const auto& c : cases) {
        const WriteResult result = WriteRaw(c.path, "{}");
        ASSERT_TRUE(result.error.has_value()) << c.path;
        EXPECT_NE(result.error->FullText().find(c.expected), std::string::npos) << result.error->FullText();
    }
}

}  // namespace
}  // namespace platform
