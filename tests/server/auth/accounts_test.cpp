// Authenticating ID tokens through the account service, which remembers the tokens it
// verified: a remembered token still expires, and only the exact token is remembered.
#include "server/auth/accounts.h"

#include <gtest/gtest.h>

#include "../test_backends.h"

namespace server {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

TEST(AccountsAuthenticate, ARememberedTokenStillExpiresAndOnlyTheExactTokenIsRemembered) {
    server::testing::TempDir dir;
    auto storage = OpenStorage("sqlite:" + dir.File("accounts.db"), 1);
    ASSERT_TRUE(storage) << storage.GetError().message;
    TokenSigner signer("0123456789abcdef0123456789abcdef");
    Accounts accounts(**storage, signer);
    std::string token = IssueIdToken(signer, "user_1", true, kNow);
    std::string forged = token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';

    struct Case {
        std::string token;
        std::int64_t at;
        bool accepted;
    };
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
            EXPECT_EQ(claims.GetError().kind, ErrorKind::Unauthorized);
        }
    }
}

}  // namespace
}  // namespace server
