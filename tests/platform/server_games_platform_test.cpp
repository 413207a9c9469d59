// Tests of the games-platform stand-in: its codes sign in, no player means failure, and the
// generated local player id is kept.
#include "platform/server_games_platform.h"

#include <sys/stat.h>

#include "platform/server_auth_service.h"
#include "stub_server.h"

namespace platform {
namespace {

// Covers the path from a local player to a signed-in account: authenticate, request a code, then
// exchange that code through the auth service. It also covers the cases where a step yields
// nothing, and the player id kept on disk. Authenticate and Code turn the callback calls into
// plain return values by pumping until they complete.
class ServerGamesPlatformTest : public platform_test::ServerTest {
protected:
    SignInStatus Authenticate(GamesPlatform& games, bool manually) {
        return Await<SignInStatus>([&](SignInStatusCallback done) {
            manually ? games.ManuallyAuthenticate(done) : games.Authenticate(done);
        });
    }
    std::string Code(GamesPlatform& games) {
        return Await<std::string>(
            [&](ServerCodeCallback done) { games.RequestServerSideAccess(false, done); });
    }
};

TEST_F(ServerGamesPlatformTest, CodeOfTheLocalPlayerSignsInToItsAccount) {
    ServerGamesPlatform games(http, queue, ServerGamesPlatformConfig{stub.BaseUrl(), "player-1", "Kemal"});
    ServerAuthService auth(http, queue, ServerAuthConfig{stub.BaseUrl(), CredentialsPath()});
    // Covers both the automatic and the manual entry point. Each pass gets a new code, but the
    // stub maps both to the identity playgames:player-1 and so to one account.
    for (bool manually : {false, true}) {
        ASSERT_EQ(Authenticate(games, manually), SignInStatus::Success);
        const std::string code = Code(games);
        ASSERT_FALSE(code.empty());
        const AuthResult result = Await<AuthResult>(
            [&](AuthCallback done) { auth.SignInWithCredential(PlayGamesCredential(code), done); });
        ASSERT_TRUE(result.Succeeded());
        EXPECT_EQ(result.user.displayName, "Kemal");
    }
}

TEST_F(ServerGamesPlatformTest, WithoutAPlayerOrAServerThereIsNoSignInAndNoCode) {
    // An empty player id means there is nobody to sign in.
    ServerGamesPlatform noPlayer(http, queue, ServerGamesPlatformConfig{stub.BaseUrl(), "", ""});
    EXPECT_EQ(Authenticate(noPlayer, false), SignInStatus::InternalError);
    EXPECT_EQ(Code(noPlayer), "");

    // This one has a player but never authenticates, and that alone must keep it from getting a
    // code.
    ServerGamesPlatform notAuthenticated(http, queue, ServerGamesPlatformConfig{stub.BaseUrl(), "p", ""});
    EXPECT_EQ(Code(notAuthenticated), "");

    ServerGamesPlatform unreachable(http, queue, ServerGamesPlatformConfig{UnreachableUrl(), "p", ""});
    // Authentication succeeds without a server; only the code request needs one, and its failure
    // shows up as an empty code.
    ASSERT_EQ(Authenticate(unreachable, false), SignInStatus::Success);
    EXPECT_EQ(Code(unreachable), "");
}

TEST(ResolveGamesPlayerIdTest, ConfiguredIdWinsAndAGeneratedOneIsKept) {
    platform_test::TempDir dir;
    // This subdirectory does not exist yet, so resolving the id has to create it.
    const std::string state = dir.Path() + "/zedroad";
    EXPECT_EQ(ResolveGamesPlayerId("configured", state), "configured");

    const std::string generated = ResolveGamesPlayerId("", state);
    EXPECT_FALSE(generated.empty());
    EXPECT_EQ(ResolveGamesPlayerId("", state), generated);
    struct stat info {};
    ASSERT_EQ(::stat((state + "/games_player_id").c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    platform_test::TempDir other;
    // A second state directory gets its own id, so the value belongs to the directory and is not
    // fixed per machine.
    EXPECT_NE(ResolveGamesPlayerId("", other.Path()), generated);
}

}  // namespace
}  // namespace platform
