// The development identity provider: single-use, expiring games-platform codes and Google
// identity tokens whose subject follows the e-mail address.
#include "server/auth/dev_identity.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "../test_backends.h"
#include "server/clock.h"
#include "server/server.h"
#include "server/storage/storage.h"

namespace server {
namespace {

using server::testing::TempDir;

// Exercises DevIdentity directly over a temporary SQLite database, and in the last test through
// the routes of a running server. Codes are issued and then redeemed, which spends them; Google
// tokens are issued and then verified, which can be repeated. The fixture reads the clock once and
// the tests pass offsets from that value, so lifetimes are checked without waiting.
class DevIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = OpenStorage("sqlite:" + dir.File("dev.db"), 1);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        dev = std::make_unique<DevIdentity>(*storage, signer);
    }

    // The directory comes first so that it is destroyed last, after the storage whose database
    // file lies in it.
    TempDir dir;
    std::unique_ptr<Storage> storage;
    TokenSigner signer{"dev-identity-test-secret-0123456789"};
    std::unique_ptr<DevIdentity> dev;
    std::int64_t now = NowSeconds();
};

TEST_F(DevIdentityTest, CodeNamesItsPlayerAndWorksOnce) {
    auto code = dev->IssuePlayGamesCode("player-7", "Ayşe", now);
    ASSERT_TRUE(code) << code.GetError().message;
    auto identity = dev->RedeemPlayGamesCode(*code, now + 1);
    ASSERT_TRUE(identity) << identity.GetError().message;
    EXPECT_EQ(identity->provider, "playgames");
    EXPECT_EQ(identity->subject, "player-7");
    EXPECT_EQ(identity->displayName, "Ayşe");

    // Two seconds after issue the code would still be within its lifetime, so this refusal comes
    // from its having been used.
    auto again = dev->RedeemPlayGamesCode(*code, now + 2);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.GetError().kind, ErrorKind::Unauthorized);
}

TEST_F(DevIdentityTest, CodeExpiresAfterFiveMinutesAndIsGoneAfterwards) {
    auto code = dev->IssuePlayGamesCode("p", "P", now);
    ASSERT_TRUE(code);
    // The end of the lifetime is exclusive: at exactly issue time plus lifetime the code has
    // already expired.
    auto late = dev->RedeemPlayGamesCode(*code, now + kPlayGamesCodeLifetimeSeconds);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.GetError().message, "authorisation code expired");
    // The time goes back to the moment of issue, when the code would be valid, so a refusal here
    // shows that the late attempt removed it.
    EXPECT_FALSE(dev->RedeemPlayGamesCode(*code, now));
}

TEST_F(DevIdentityTest, GoogleSubjectDependsOnTheAddressOnly) {
    // The first two tokens differ in letter case, name and issue time but must share a subject;
    // the third has the first one's name and time but another address, and must not.
    auto a = dev->IssueGoogleToken("Someone@Example.com", "Someone", now);
    auto b = dev->IssueGoogleToken("someone@example.com", "Other name", now + 10);
    auto c = dev->IssueGoogleToken("else@example.com", "Someone", now);
    ASSERT_TRUE(a && b && c);
    auto ia = dev->VerifyGoogleToken(*a, now);
    auto ib = dev->VerifyGoogleToken(*b, now);
    auto ic = dev->VerifyGoogleToken(*c, now);
    ASSERT_TRUE(ia && ib && ic);
    EXPECT_EQ(ia->subject, ib->subject);
    EXPECT_NE(ia->subject, ic->subject);
    // Letter case is ignored only for the subject; the address itself comes back as it was given.
    EXPECT_EQ(ia->email, "Someone@Example.com");
    EXPECT_EQ(ia->displayName, "Someone");
    EXPECT_FALSE(dev->VerifyGoogleToken(*a, now + kGoogleTokenLifetimeSeconds));
}

TEST_F(DevIdentityTest, AnIdTokenIsNotAGoogleToken) {
    // The ID token has a valid signature from the same signer and has not expired, so only its
    // purpose can get it refused.
    EXPECT_FALSE(dev->VerifyGoogleToken(IssueIdToken(signer, "u", false, now), now));
}

TEST_F(DevIdentityTest, EmptyPlayerOrAddressIsRefused) {
    // The refusal comes at issue, so no code or token is ever made for an empty identity.
    EXPECT_EQ(dev->IssuePlayGamesCode("", "x", now).GetError().kind, ErrorKind::Invalid);
    EXPECT_EQ(dev->IssueGoogleToken("", "x", now).GetError().kind, ErrorKind::Invalid);
}

// The provider lets anyone sign in as anyone: a server has it only when asked for.
TEST(DevIdentityProvider, IsOffUnlessTheServerIsToldToOfferIt) {
    // The first pass leaves the option untouched instead of setting it to false, so it checks the
    // default. Each pass has its own directory, and with it a new database and secret.
    for (bool asked : {false, true}) {
        TempDir dir;
        ServerOptions options;
        options.database = "sqlite:" + dir.File("zedroad.db");
        options.secretFile = dir.File("secret");
        options.logToStderr = false;
        if (asked) options.devIdentity = true;
        auto started = Server::Start(options);
        ASSERT_TRUE(started) << started.GetError().message;
        httplib::Client client((*started)->Host(), (*started)->Port());
        auto code = client.Post("/v1/dev/playgames/code", R"({"playerId":"p","displayName":"P"})",
                                "application/json");
        auto token =
            client.Post("/v1/dev/google/token", R"({"email":"a@b.c","name":"A"})", "application/json");
        // A 404 still counts as a response here; only a failed connection or exchange stops the
        // test.
        ASSERT_TRUE(code && token);
        EXPECT_EQ(code->status, asked ? 200 : 404);
        EXPECT_EQ(token->status, asked ? 200 : 404);
    }
}

}  // namespace
}  // namespace server
