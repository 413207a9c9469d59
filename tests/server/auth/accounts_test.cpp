// Authenticating ID tokens through the account service, which remembers the tokens it
// verified: a remembered token still expires, and only the exact token is remembered.
#include "server/auth/accounts.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "../test_backends.h"
#include "server/auth/dev_identity.h"
#include "server/server.h"

namespace server {
namespace {

// Drives Accounts over real storage: once on a single SQLite file, then through a fixture that
// repeats its tests per backend, and finally through a running server's HTTP route. In the
// fixture, DevIdentity issues a code and redeems it into an identity, which Accounts turns into a
// session; both work on one storage and one signer. Tests that call these classes directly pass
// the time in as a number, so expiry is reached without waiting.
constexpr std::int64_t kNow = 1'800'000'000;

TEST(AccountsAuthenticate, ARememberedTokenStillExpiresAndOnlyTheExactTokenIsRemembered) {
    server::testing::TempDir dir;
    auto storage = OpenStorage("sqlite:" + dir.File("accounts.db"), 1);
    ASSERT_TRUE(storage) << storage.GetError().message;
    TokenSigner signer("0123456789abcdef0123456789abcdef");
    Accounts accounts(**storage, signer);
    std::string token = IssueIdToken(signer, "user_1", true, kNow);
    std::string forged = token;
    // Whatever the token ends in, the forged copy differs from it in exactly one character: 'A'
    // becomes 'B', and anything else becomes 'A'.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';

    struct Case {
        std::string token;
        std::int64_t at;
        bool accepted;
    };
    // One Accounts instance serves all rows, so their order matters. The forged token is tried
    // before and after the real one is accepted, which shows that remembering the real token does
    // not let a near copy through. The last two rows straddle the expiry: one second before it the
    // token passes, at that very second it fails although it passed earlier.
    const Case cases[] = {
        {forged, kNow, false},  // before the real one is known
        {token, kNow, true},
        {token, kNow + 1, true},  // remembered from here on
        {forged, kNow + 1, false},
        {token + "x", kNow + 1, false},
        {token, kNow + kIdTokenLifetimeSeconds - 1, true},
        {token, kNow + kIdTokenLifetimeSeconds, false},
    };
    for (const Case& c : cases) {
        auto claims = accounts.Authenticate(c.token, c.at);
        EXPECT_EQ(static_cast<bool>(claims), c.accepted) << "at " << c.at;
        if (claims) {
            EXPECT_EQ(claims->uid, "user_1");
        }
        if (!claims) {
            // Forged, lengthened and expired tokens are all refused with the same kind.
            EXPECT_EQ(claims.GetError().kind, ErrorKind::Unauthorized);
        }
    }
}

// ---- accounts over every backend

class AccountsTest : public ::testing::TestWithParam<const char*> {
protected:
    // Both services are built on the same storage, so a code that dev issues can be redeemed in a
    // transaction that accounts opens. A fatal failure here keeps the test body from running, so
    // the bodies may use the pointers unchecked.
    void SetUp() override {
        std::string address = server::testing::BackendAddress(GetParam(), dir);
        ZEDROAD_SKIP_WITHOUT_BACKEND(address);
        auto opened = OpenStorage(address, 2);
        ASSERT_TRUE(opened) << opened.GetError().message;
        storage = std::move(opened.Value());
        accounts = std::make_unique<Accounts>(*storage, signer);
        dev = std::make_unique<DevIdentity>(*storage, signer);
    }

    // A games-platform player no earlier run used (the PostgreSQL database is shared).
    static std::string NewPlayerId() { return "player-" + RandomHex(8); }

    // Fatal assertions work only in functions returning void, so a failed issue is recorded here
    // as a non-fatal failure and an empty string is returned.
    std::string Code(const std::string& playerId) {
        auto code = dev->IssuePlayGamesCode(playerId, "Player", kNow);
        EXPECT_TRUE(code) << code.GetError().message;
        return code ? *code : std::string();
    }

    // Nothing is redeemed yet: the returned function spends the code only when it is called,
    // inside the caller's transaction, so rolling that back also restores the code. The code is
    // captured by value, but the fixture by pointer, so the function must not outlive the test.
    IdentitySource FromCode(const std::string& code) {
        return [this, code](SqlTransaction& tx) { return dev->RedeemPlayGamesCode(tx, code, kNow + 1); };
    }

    // Members are destroyed in reverse order: dev and accounts go before the signer and storage
    // they were built with, and the directory holding any database file goes last.
    server::testing::TempDir dir;
    std::unique_ptr<Storage> storage;
    TokenSigner signer{"0123456789abcdef0123456789abcdef"};
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<DevIdentity> dev;
};

TEST_P(AccountsTest, ARefusedLinkLeavesItsCodeUsable) {
    std::string playerId = NewPlayerId();
    // The first sign-in ties the player to a new account, the owner; the anonymous account below
    // has no such tie.
    auto owner = accounts->SignIn(*dev->RedeemPlayGamesCode(Code(playerId), kNow + 1), kNow + 1, "10.0.0.1");
    ASSERT_TRUE(owner) << owner.GetError().message;
    auto other = accounts->SignUpAnonymous(kNow, "10.0.0.1");
    ASSERT_TRUE(other) << other.GetError().message;

    // The sign-in spent the first code, so a second one is issued for the same player. This one
    // string is then used in every Link call below.
    std::string code = Code(playerId);
    // The player already belongs to the owner's account, so linking it to another is a conflict.
    auto refused = accounts->Link(other->user.uid, FromCode(code), kNow + 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetError().kind, ErrorKind::Conflict);
    // Refused for an unknown account as well; the code is still there for the owner's link.
    EXPECT_EQ(accounts->Link("no-such-user", FromCode(code), kNow + 1).GetError().kind,
              ErrorKind::Unauthorized);
    // This succeeds only if both refused calls left the code unspent. Linking a player to the
    // account that already has it is no conflict and keeps the uid.
    auto linked = accounts->Link(owner->user.uid, FromCode(code), kNow + 1);
    ASSERT_TRUE(linked) << linked.GetError().message;
    EXPECT_EQ(linked->user.uid, owner->user.uid);
    // A link that went through spent it.
    EXPECT_EQ(accounts->Link(owner->user.uid, FromCode(code), kNow + 1).GetError().kind,
              ErrorKind::Unauthorized);
}

TEST_P(AccountsTest, NewAccountsArePacedPerClientAddress) {
    Accounts paced(*storage, signer, 3);  // three an hour, all three at once
    std::string known = NewPlayerId();
    // The known player's account is made through the other instance and from another address, so
    // it takes none of the three places for 10.0.0.1.
    ASSERT_TRUE(accounts->SignIn(*dev->RedeemPlayGamesCode(Code(known), kNow + 1), kNow + 1, "10.0.0.9"));
    struct Step {
        const char* label;
        const char* address;
        bool anonymous;         // else a games-platform sign-in
        bool newPlayer;         // a sign-in of a player with no account yet
        ErrorKind refusedWith;  // Internal: accepted
    };
    const Step steps[] = {
        {"first", "10.0.0.1", true, false, ErrorKind::Internal},
        {"second", "10.0.0.1", true, false, ErrorKind::Internal},
        {"a new player signs in", "10.0.0.1", false, true, ErrorKind::Internal},
        {"one too many", "10.0.0.1", true, false, ErrorKind::TooMany},
        {"a new player, one too many", "10.0.0.1", false, true, ErrorKind::TooMany},
        {"a known player still signs in", "10.0.0.1", false, false, ErrorKind::Internal},
        {"another address", "10.0.0.2", true, false, ErrorKind::Internal},
    };
    for (const Step& step : steps) {
        auto session = step.anonymous
                           ? paced.SignUpAnonymous(kNow, step.address)
                           : paced.SignIn(*dev->RedeemPlayGamesCode(
                                              Code(step.newPlayer ? NewPlayerId() : known), kNow + 1),
                                          kNow + 1, step.address);
        if (step.refusedWith == ErrorKind::Internal) {
            EXPECT_TRUE(session) << step.label << ": " << session.GetError().message;
        } else {
            ASSERT_FALSE(session) << step.label;
            EXPECT_EQ(session.GetError().kind, step.refusedWith) << step.label;
            EXPECT_EQ(HttpStatusOf(session.GetError().kind), 429);
        }
    }
}

// The server's setting reaches the sign-up route, which answers 429 beyond it.
TEST(AccountsOverHttp, SignUpsBeyondTheAddressLimitAre429) {
    // Declared before the server, so the directory is removed only after the server has been
    // destroyed.
    server::testing::TempDir dir;
    ServerOptions options;
    options.database = "sqlite:" + dir.File("zedroad.db");
    options.secretFile = dir.File("secret");
    options.logToStderr = false;
    options.accountsPerHour = 2;
    auto started = Server::Start(options);
    ASSERT_TRUE(started) << started.GetError().message;
    httplib::Client client((*started)->Host(), (*started)->Port());
    // With a limit of 2, the first two posts create accounts and the third is refused; all come
    // from the same client address.
    for (int expected : {200, 200, 429}) {
        auto reply = client.Post("/v1/auth/anonymous", "", "application/json");
        // The result is false when no HTTP response arrived at all; a 429 is still a response and
        // passes this check.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, expected) << reply->body;
    }
}

// Each TEST_P of the fixture runs once for every entry in kBackends, with BackendName supplying
// the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, AccountsTest, ::testing::ValuesIn(server::testing::kBackends),
                         server::testing::BackendName);

}  // namespace
}  // namespace server
