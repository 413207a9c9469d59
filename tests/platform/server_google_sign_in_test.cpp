// Tests of the Google sign-in stand-in: its identity token signs in to the account of the e-mail.
#include "platform/server_google_sign_in.h"

#include "platform/server_auth_service.h"
#include "stub_server.h"

namespace platform {
namespace {

// Signs in with a configured e-mail, then passes the identity token to the auth service and checks
// that the account carries the same e-mail. SignIn takes the URL and e-mail as arguments so that
// one helper also serves the cases without an account or a server. Its client is a local that
// lives until Await returns.
class ServerGoogleSignInTest : public platform_test::ServerTest {
protected:
    GoogleSignInResult SignIn(const std::string& url, const std::string& email) {
        ServerGoogleSignIn google(http, queue, ServerGoogleSignInConfig{url, email, "Zeynep"});
        return Await<GoogleSignInResult>([&](GoogleSignInCallback done) {
            google.SignIn(GoogleSignInConfig{"web-client", true}, done);
        });
    }
};

TEST_F(ServerGoogleSignInTest, IdentityTokenSignsInToTheAccountOfTheEmail) {
    const GoogleSignInResult account = SignIn(stub.BaseUrl(), "z@example.com");
    ASSERT_TRUE(account.Succeeded());
    EXPECT_EQ(account.email, "z@example.com");
    EXPECT_EQ(account.displayName, "Zeynep");

    ServerAuthService auth(http, queue, ServerAuthConfig{stub.BaseUrl(), CredentialsPath()});
    // The stub remembers which e-mail each token was issued for, so a match shows the token
    // survived the trip unchanged.
    const AuthResult result = Await<AuthResult>(
        [&](AuthCallback done) { auth.SignInWithCredential(GoogleCredential(account.idToken), done); });
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.user.email, "z@example.com");
}

TEST_F(ServerGoogleSignInTest, NoAccountIsCancelledAndNoServerIsAnError) {
    // An empty e-mail plays a user who picks no account.
    const GoogleSignInResult none = SignIn(stub.BaseUrl(), "");
    EXPECT_TRUE(none.cancelled);
    EXPECT_FALSE(none.Succeeded());

    const GoogleSignInResult unreachable = SignIn(UnreachableUrl(), "z@example.com");
    ASSERT_TRUE(unreachable.error.has_value());
    EXPECT_NE(unreachable.error->FullText().find("TransportError"), std::string::npos);
}

}  // namespace
}  // namespace platform
