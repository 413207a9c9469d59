// Tests of the service bundles: the fake one is complete, the server one works end to end.
#include "platform/services.h"

#include "stub_server.h"

namespace platform {
namespace {

// Checks that the fake bundle's view points at the objects the bundle owns, then takes the server
// bundle through a whole session against the stub: dependency check, games sign-in, save, load.
// Each step of that session pumps until its callback has delivered, since the next one needs its
// result.
TEST(ServicesTest, FakeBundleViewsEveryFake) {
    engine::MainThreadQueue queue;
    FakeServices fakes = MakeFakeServices(queue);
    const Services& view = fakes.view;
    EXPECT_EQ(view.http, fakes.http.get());
    EXPECT_EQ(view.cloudCheck, fakes.cloudCheck.get());
    EXPECT_EQ(view.auth, fakes.auth.get());
    EXPECT_EQ(view.documents, fakes.documents.get());
    EXPECT_EQ(view.records, fakes.records.get());
    EXPECT_EQ(view.gamesPlatform, fakes.gamesPlatform.get());
    EXPECT_EQ(view.googleSignIn, fakes.googleSignIn.get());
}

class ServerServicesTest : public platform_test::ServerTest {};

TEST_F(ServerServicesTest, CheckSignInSaveAndLoadThroughTheServer) {
    ServicesConfig config;
    config.serverBaseUrl = stub.BaseUrl();
    // The same directory CredentialsPath() names, which the file checks at the end rely on.
    config.stateDirectory = dir.Path() + "/state";
    config.gamesDisplayName = "Local";
    ServerServices services = MakeServerServices(config, queue);
    // Copies pointers only; the objects belong to services, which must outlive this view.
    Services view = services.view;
    // Polls the bundle's own HTTP client. The fixture's Pump would poll a different client, and
    // these requests would never finish.
    auto pump = [&](const std::function<bool()>& done) {
        return platform_test::PumpUntil(queue, *view.http, done);
    };

    std::optional<DependencyStatus> status;
    view.cloudCheck->CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
    ASSERT_TRUE(pump([&] { return status.has_value(); }));
    EXPECT_EQ(*status, DependencyStatus::Available);

    // Games-platform sign-in with the generated local player id.
    std::string code;
    // The code is requested from inside the callback. A failed ASSERT_EQ leaves only the lambda,
    // so code stays empty and the pump below runs into its limit.
    view.gamesPlatform->Authenticate([&](SignInStatus s) {
        ASSERT_EQ(s, SignInStatus::Success);
        view.gamesPlatform->RequestServerSideAccess(false, [&](std::string c) { code = c; });
    });
    ASSERT_TRUE(pump([&] { return !code.empty(); }));
    std::optional<AuthResult> signIn;
    view.auth->SignInWithCredential(PlayGamesCredential(code), [&](AuthResult r) { signIn = r; });
    ASSERT_TRUE(pump([&] { return signIn.has_value(); }));
    ASSERT_TRUE(signIn->Succeeded());
    const std::string uid = signIn->user.uid;

    std::optional<ReadResult> loaded;
    view.documents->Write("players", uid, {{"Coin", 42}}, [](WriteResult) {});
    // Waiting for the read is enough: operations on one document finish in call order, so the
    // write is done by then and 42 is visible.
    view.documents->Read("players", uid, [&](ReadResult r) { loaded = r; });
    ASSERT_TRUE(pump([&] { return loaded.has_value(); }));
    ASSERT_TRUE(loaded->exists);
    EXPECT_EQ(loaded->fields["Coin"], 42);

    // The sign-in and the player id generated for this device are kept in the state directory.
    EXPECT_TRUE(std::filesystem::exists(CredentialsPath()));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/state/games_player_id"));
}

}  // namespace
}  // namespace platform
