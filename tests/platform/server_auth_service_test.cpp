// Tests of the server account client end to end against the stub: sign-in kinds, the
// remembered sign-in, token refresh, linking, sign-out and failures as values.
#include "platform/server_auth_service.h"

#include <sys/stat.h>

#include "platform/credentials_file.h"
#include "platform/private_files.h"
#include "platform/server_games_platform.h"
#include "stub_server.h"

namespace platform {
namespace {

// Runs the account client against a stub server over HTTP and follows a sign-in from the request
// to the callback, the credentials file and the state notification. Clients made by MakeAuth share
// one credentials path within a test, so a second client plays the part of a new launch that finds
// the remembered sign-in. Await turns a callback into a returned value, and Pump waits for a
// condition such as a notification count. Notifications come after the callback, so tests drain or
// pump before they count them.
class ServerAuthServiceTest : public platform_test::ServerTest {
protected:
    // An empty address means the running stub. Another address still uses the same credentials
    // file, so a sign-in made with the stub can be restored by a client that cannot reach it.
    std::unique_ptr<ServerAuthService> MakeAuth(std::string url = {}) {
        return std::make_unique<ServerAuthService>(
            http, queue, ServerAuthConfig{url.empty() ? stub.BaseUrl() : url, CredentialsPath()});
    }

    AuthResult SignInAnonymously(AuthService& auth) {
        return Await<AuthResult>([&](AuthCallback done) { auth.SignInAnonymously(done); });
    }

    // A games-platform code from the stub's development provider for `playerId`.
    std::string PlayGamesCode(const std::string& playerId) {
        // The platform object is local, so both requests are awaited before it goes out of scope.
        // The display name is derived from the player, "Name p1" for "p1", and a test below relies
        // on that.
        ServerGamesPlatform games(http, queue,
                                  ServerGamesPlatformConfig{stub.BaseUrl(), playerId, "Name " + playerId});
        Await<SignInStatus>([&](SignInStatusCallback done) { games.Authenticate(done); });
        return Await<std::string>(
            [&](ServerCodeCallback done) { games.RequestServerSideAccess(false, done); });
    }

    std::string GoogleToken(const std::string& email) {
        HttpRequest request{"POST",
                            stub.BaseUrl() + "/v1/dev/google/token",
                            {},
                            nlohmann::json{{"email", email}, {"name", "G"}}.dump(),
                            "application/json"};
        const auto response = Await<HttpResponse>([&](HttpCallback done) { http.Request(request, done); });
        // A reply without a string idToken makes this line throw, so a refused request fails the
        // test here and not later with an empty token.
        return nlohmann::json::parse(response.body)["idToken"].get<std::string>();
    }

    std::optional<std::string> Token(AuthService& auth, std::optional<Error>* error = nullptr) {
        // Await hands back a single value while the token callback has two arguments, so they are
        // packed together.
        struct Outcome {
            std::optional<std::string> token;
            std::optional<Error> error;
        };
        const auto outcome = Await<Outcome>([&](std::function<void(Outcome)> done) {
            auth.GetIdToken([done](std::optional<std::string> t, std::optional<Error> e) {
                done(Outcome{t, e});
            });
        });
        // The error is written after a success too, which clears whatever the caller's variable
        // held before.
        if (error) *error = outcome.error;
        return outcome.token;
    }
};

TEST_F(ServerAuthServiceTest, AnonymousSignInIsCurrentBeforeTheCallbackAndNotifiesAfterIt) {
    auto auth = MakeAuth();
    EXPECT_FALSE(auth->CurrentUser().has_value());
    std::vector<std::string> events;
    auth->SubscribeStateChanged([&] { events.push_back("changed"); });

    auth->SignInAnonymously([&](AuthResult result) {
        // A failed ASSERT leaves only this lambda. The event is then not logged and the wait for
        // two events below fails as well.
        ASSERT_TRUE(result.Succeeded());
        EXPECT_EQ(auth->CurrentUser(), result.user);
        events.push_back("callback");
    });
    ASSERT_TRUE(Pump([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "changed"}));

    const User user = *auth->CurrentUser();
    EXPECT_FALSE(user.uid.empty());
    EXPECT_TRUE(user.isAnonymous);
    EXPECT_TRUE(user.isValid);

    struct stat info {};
    ASSERT_EQ(::stat(CredentialsPath().c_str(), &info), 0);
    // The mask leaves only the permission bits: the file may be read and written by its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const auto saved = nlohmann::json::parse(*ReadWholeFile(CredentialsPath()));
    EXPECT_EQ(saved["uid"], user.uid);
    EXPECT_FALSE(saved.contains("idToken"));  // short-lived tokens are never written down
}

TEST_F(ServerAuthServiceTest, RememberedSignInIsRestoredAtOnceAndRefreshedOnFirstTokenRequest) {
    // This client is a temporary that is gone after the statement, so only the credentials file
    // carries the sign-in over to the next one.
    const User signedIn = SignInAnonymously(*MakeAuth()).user;
    const int refreshesBefore = stub.RefreshCount();

    auto restored = MakeAuth();
    ASSERT_TRUE(restored->CurrentUser().has_value());
    EXPECT_EQ(*restored->CurrentUser(), signedIn);
    // The user comes from the file alone. Restoring it asks the server for nothing.
    EXPECT_EQ(stub.RefreshCount(), refreshesBefore);

    // Two requests while no token is held share one refresh; a fresh token is then reused.
    int answered = 0;
    // Both requests are made before anything is pumped, so the second arrives while the refresh
    // for the first is still under way.
    for (int i = 0; i < 2; ++i)
        restored->GetIdToken(
            [&](std::optional<std::string> token, std::optional<Error>) { answered += token ? 1 : 0; });
    ASSERT_TRUE(Pump([&] { return answered == 2; }));
    EXPECT_EQ(stub.RefreshCount(), refreshesBefore + 1);
    EXPECT_TRUE(Token(*restored).has_value());
    EXPECT_EQ(stub.RefreshCount(), refreshesBefore + 1);
}

TEST_F(ServerAuthServiceTest, ExpiredTokensAreRefreshedOnUse) {
    // Set before the sign-in, so that the token it returns has already expired when it is first
    // used.
    stub.SetExpiresIn(0);
    auto auth = MakeAuth();
    ASSERT_TRUE(SignInAnonymously(*auth).Succeeded());
    // Each request finds the token expired and refreshes once, so the count goes to 1 and then 2.
    // The sign-in itself adds none.
    for (int expected = 1; expected <= 2; ++expected) {
        EXPECT_TRUE(Token(*auth).has_value());
        EXPECT_EQ(stub.RefreshCount(), expected);
    }
}

TEST_F(ServerAuthServiceTest, CredentialSignInsGiveTheProvidersAccountOrAnError) {
    auto auth = MakeAuth();
    int notifications = 0;
    auth->SubscribeStateChanged([&] { ++notifications; });

    const AuthResult games = Await<AuthResult>([&](AuthCallback done) {
        // The games code is fetched by awaits of its own inside this lambda, before the sign-in
        // request is issued.
        auth->SignInWithCredential(PlayGamesCredential(PlayGamesCode("p1")), done);
    });
    ASSERT_TRUE(games.Succeeded());
    EXPECT_FALSE(games.user.isAnonymous);
    EXPECT_EQ(games.user.displayName, "Name p1");

    const AuthResult google = Await<AuthResult>([&](AuthCallback done) {
        auth->SignInWithCredential(GoogleCredential(GoogleToken("g@example.com")), done);
    });
    ASSERT_TRUE(google.Succeeded());
    EXPECT_EQ(google.user.email, "g@example.com");
    EXPECT_NE(google.user.uid, games.user.uid);
    // Signing in over an existing user replaces it. No sign-out is needed in between.
    EXPECT_EQ(auth->CurrentUser()->uid, google.user.uid);

    // The same games-platform player signs in to the same account again.
    const AuthResult again = Await<AuthResult>([&](AuthCallback done) {
        auth->SignInWithCredential(PlayGamesCredential(PlayGamesCode("p1")), done);
    });
    // A newly requested code leads to the same account, so it is the player and not the code that
    // identifies it.
    EXPECT_EQ(again.user.uid, games.user.uid);
    // Three successful sign-ins give three notifications. The last may still be queued when its
    // callback has run, hence the wait.
    ASSERT_TRUE(Pump([&] { return notifications == 3; }));

    const AuthResult refused = Await<AuthResult>(
        [&](AuthCallback done) { auth->SignInWithCredential(PlayGamesCredential("made-up"), done); });
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_FALSE(refused.cancelled);
    EXPECT_NE(refused.error->FullText().find("401"), std::string::npos) << refused.error->FullText();
    EXPECT_EQ(auth->CurrentUser()->uid, games.user.uid);  // a failed sign-in changes nothing
    // Flushes the queue, so a notification wrongly sent for the refused sign-in would be counted.
    queue.Drain();
    EXPECT_EQ(notifications, 3);
}

TEST_F(ServerAuthServiceTest, LinkingKeepsTheIdentifierWithoutAStateChange) {
    auto auth = MakeAuth();
    const User anonymous = SignInAnonymously(*auth).user;
    queue.Drain();  // the sign-in's own notification
    int notifications = 0;
    auth->SubscribeStateChanged([&] { ++notifications; });

    const AuthResult linked = Await<AuthResult>(
        [&](AuthCallback done) { auth->LinkWithCredential(PlayGamesCredential(PlayGamesCode("p2")), done); });
    ASSERT_TRUE(linked.Succeeded()) << linked.error->FullText();
    EXPECT_EQ(linked.user.uid, anonymous.uid);
    EXPECT_FALSE(auth->CurrentUser()->isAnonymous);
    // A new client knows only what the file holds, so this shows that the link was also written to
    // disk.
    EXPECT_FALSE(MakeAuth()->CurrentUser()->isAnonymous);  // remembered as linked
    queue.Drain();
    EXPECT_EQ(notifications, 0);

    // Signing in through that player later reaches the same account.
    auth->SignOut();
    const AuthResult later = Await<AuthResult>([&](AuthCallback done) {
        auth->SignInWithCredential(PlayGamesCredential(PlayGamesCode("p2")), done);
    });
    EXPECT_EQ(later.user.uid, anonymous.uid);
}

TEST_F(ServerAuthServiceTest, LinkFailuresAreErrorValues) {
    // The first client takes player "p3", so that the second has something to collide with.
    auto owner = MakeAuth();
    ASSERT_TRUE(Await<AuthResult>([&](AuthCallback done) {
                    owner->SignInWithCredential(PlayGamesCredential(PlayGamesCode("p3")), done);
                }).Succeeded());

    auto other = MakeAuth();
    const AuthResult noUser = Await<AuthResult>([&](AuthCallback done) {
        // The second client starts with the first one's sign-in, restored from the shared file. It
        // must sign out first for the link to be tried without a user.
        other->SignOut(), other->LinkWithCredential(PlayGamesCredential("x"), done);
    });
    EXPECT_TRUE(noUser.error.has_value());

    // The second client now has an account of its own, so linking "p3" to it collides with the
    // owner's and is answered with 409.
    const User anonymous = SignInAnonymously(*other).user;
    const AuthResult taken = Await<AuthResult>([&](AuthCallback done) {
        other->LinkWithCredential(PlayGamesCredential(PlayGamesCode("p3")), done);
    });
    ASSERT_TRUE(taken.error.has_value());
    EXPECT_NE(taken.error->FullText().find("409"), std::string::npos) << taken.error->FullText();
    // A refused link leaves the anonymous user exactly as it was, not partly converted.
    EXPECT_EQ(*other->CurrentUser(), anonymous);
}

TEST_F(ServerAuthServiceTest, SignOutEndsAtOnceForgetsAndNotifies) {
    auto auth = MakeAuth();
    SignInAnonymously(*auth);
    queue.Drain();  // the sign-in's own notification
    int notifications = 0;
    auth->SubscribeStateChanged([&] { ++notifications; });

    auth->SignOut();
    EXPECT_FALSE(auth->CurrentUser().has_value());
    // The file is already gone before any drain, so a launch right after the sign-out finds
    // nobody.
    EXPECT_FALSE(ReadWholeFile(CredentialsPath()).has_value());
    EXPECT_FALSE(MakeAuth()->CurrentUser().has_value());
    // Only the notification is deferred. The user and the file were cleared within the call.
    EXPECT_EQ(notifications, 0);
    queue.Drain();
    EXPECT_EQ(notifications, 1);

    auth->SignOut();  // nothing to end: no notification
    queue.Drain();
    EXPECT_EQ(notifications, 1);

    std::optional<Error> error;
    // Without a user the request is still answered, with an error and no token, so callers are not
    // left waiting.
    EXPECT_FALSE(Token(*auth, &error).has_value());
    EXPECT_TRUE(error.has_value());
}

TEST_F(ServerAuthServiceTest, RefusedRefreshEndsTheRememberedSignIn) {
    SignInAnonymously(*MakeAuth());
    // The credentials file still holds its refresh token, but the stub no longer accepts it. The
    // new client therefore starts with a user and loses it on the first token request.
    stub.ForgetRefreshTokens();
    auto restored = MakeAuth();
    int notifications = 0;
    restored->SubscribeStateChanged([&] { ++notifications; });

    std::optional<Error> error;
    EXPECT_FALSE(Token(*restored, &error).has_value());
    ASSERT_TRUE(error.has_value());
    // A refusal by the server ends the sign-in and removes the file, unlike a failed connection,
    // which keeps both the user and the chance to try again.
    EXPECT_FALSE(restored->CurrentUser().has_value());
    EXPECT_FALSE(ReadWholeFile(CredentialsPath()).has_value());
    ASSERT_TRUE(Pump([&] { return notifications == 1; }));
}

TEST_F(ServerAuthServiceTest, UnreachableServerIsAnErrorAndKeepsTheRememberedUser) {
    const User remembered = SignInAnonymously(*MakeAuth()).user;
    // The sign-in was made with the stub and is restored from the file by a client whose address
    // does not answer.
    auto auth = MakeAuth(UnreachableUrl());

    std::optional<Error> error;
    EXPECT_FALSE(Token(*auth, &error).has_value());
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->FullText().find("TransportError"), std::string::npos) << error->FullText();
    // A failed connection says nothing about whether the sign-in is still valid, so the user
    // stays.
    EXPECT_EQ(auth->CurrentUser(), remembered);

    // A new sign-in that cannot reach the server must not displace the remembered user either.
    const AuthResult result = Await<AuthResult>([&](AuthCallback done) { auth->SignInAnonymously(done); });
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(auth->CurrentUser(), remembered);
}

TEST_F(ServerAuthServiceTest, DamagedCredentialsFileMeansNoRememberedUser) {
    // The text breaks off in the middle of a key, so it does not parse although it begins with a
    // plausible uid. The write returns an optional error, so false here means it succeeded.
    ASSERT_FALSE(WritePrivateFile(CredentialsPath(), "{\"uid\": \"u-1\", \"refreshTo").has_value());
    EXPECT_FALSE(MakeAuth()->CurrentUser().has_value());
}

// The damaged file is kept under a dated name and reported, and the next sign-in writes a new one.
TEST_F(ServerAuthServiceTest, DamagedCredentialsAreKeptAsideAndReported) {
    ASSERT_FALSE(WritePrivateFile(CredentialsPath(), "garbage").has_value());
    auto auth = MakeAuth();
    EXPECT_NE(auth->LocalFileProblem().find("damaged"), std::string::npos) << auth->LocalFileProblem();
    // The original name is free as soon as the client is constructed, without any request or
    // drain.
    EXPECT_FALSE(ReadWholeFile(CredentialsPath()).has_value());
    int kept = 0;
    // Counts the names that start with the prefix, as a backward search from position 0 matches
    // only there. Exactly one file must have been kept.
    for (const auto& entry : std::filesystem::directory_iterator(ParentDirectory(CredentialsPath())))
        kept += entry.path().filename().string().rfind("credentials.json.damaged-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace platform
