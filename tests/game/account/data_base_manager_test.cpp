// Tests of the Google account link: the record's JSON text, the whole flow through the fakes,
// a cancelled Google sign-in and a failed dependency check.
#include "game/account/data_base_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/account/fake_world.h"
#include "game/account/firebase_login.h"
#include "game/account/save_system.h"
#include "game/config/config.h"
#include "game/data/data_manager.h"

namespace game {
namespace {

TEST(UserRecordJsonTest, EscapesTheAddress) {
    const struct {
        std::string email;
        std::string json;
    } cases[] = {
        {"a@b.com", R"({ "email": "a@b.com", "score": 0 })"},
        {"o\"neil@b.com", R"({ "email": "o\"neil@b.com", "score": 0 })"},
        {"back\\slash@b.com", R"({ "email": "back\\slash@b.com", "score": 0 })"},
        {"line\nbreak\t\x01@b.com", R"({ "email": "line\nbreak\t\u0001@b.com", "score": 0 })"},
        {"çağrı@örnek.com", R"({ "email": "çağrı@örnek.com", "score": 0 })"},
    };
    for (const auto& c : cases) {
        const std::string json = UserRecordJson(c.email);
        EXPECT_EQ(json, c.json);
        // With exceptions turned off, bad JSON gives a discarded value. The assertion has to stop
        // the test on it before a field is read.
        const auto parsed = nlohmann::json::parse(json, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << json;
        EXPECT_EQ(parsed.at("email"), c.email);
    }
}

class DataBaseManagerTest : public ::testing::Test {
protected:
    // Tests set up the fakes and any other components before calling this, because play starts
    // here. The configuration is registered before the manager is added, and the two frames of
    // 0.25 seconds let the startup work complete.
    void Launch() {
        config.webClientId = "client-123.apps";
        world.scene->SetService<Config>(&config);
        manager = &world.Object("DataBase").AddComponent<DataBaseManager>();
        world.scene->BeginPlay();
        world.Run(0.5f);
    }

    // Declared before the world so that it is destroyed after it: the scene holds a pointer to
    // this configuration until it is torn down.
    Config config;
    testing::FakeWorld world;
    DataBaseManager* manager = nullptr;
};

TEST_F(DataBaseManagerTest, ConnectingTwiceWritesTheSameRecord) {
    world.fakes.googleSignIn->SetAccount("o\"neil@b.com", "O'Neil", "google-token-1");
    // The credential is built from the same token the Google fake hands out above. This match is
    // what leads the second sign-in to user g-1.
    world.fakes.auth->AddAccount(platform::GoogleCredential("google-token-1"),
                                 platform::User{"g-1", "O'Neil", "o\"neil@b.com", false, true});
    Launch();
    EXPECT_TRUE(world.log.Contains("Firebase bağlantısı başarılı!"));

    // One call runs the whole chain of Google sign-in, authentication and record write, spread
    // over frames. The second round must write again, not skip a user who is already connected.
    for (int round = 1; round <= 2; ++round) {
        manager->SignInWithGoogle();
        world.Run(1.0f);
        EXPECT_EQ(world.fakes.records->WriteCount(), round);
    }
    EXPECT_EQ(world.fakes.googleSignIn->LastConfig().webClientId, "client-123.apps");
    EXPECT_TRUE(world.fakes.googleSignIn->LastConfig().requestIdToken);
    // Both writes went to the same path, named after the user id, and the quote in the address is
    // stored escaped.
    EXPECT_EQ(world.fakes.records->Records().at("users/g-1"), R"({ "email": "o\"neil@b.com", "score": 0 })");
    EXPECT_TRUE(world.log.Contains("Google ile giriş başarılı: o\"neil@b.com"));
    EXPECT_TRUE(world.log.Contains("Google hesabı bağlandı ve veri kaydedildi!"));
    ASSERT_TRUE(manager->user);
    EXPECT_EQ(manager->user->uid, "g-1");
    EXPECT_EQ(world.fakes.auth->CurrentUser()->uid, "g-1");
}

TEST_F(DataBaseManagerTest, TheSignInComponentSwitchesToTheGoogleUser) {
    // The anonymous user is already known before launch, so the login component starts with anon-1
    // and has to follow the later change of user.
    world.fakes.auth->RememberUser(platform::User{"anon-1", "", "", true, true});
    // No Google account is set in this test, so this token has to equal the one the fake gives by
    // default.
    world.fakes.auth->AddAccount(platform::GoogleCredential("fake-google-id-token"),
                                 platform::User{"g-2", "Player", "player@example.com", false, true});
    auto& managers = world.Object("Managers");
    managers.AddComponent<DataManager>();
    managers.AddComponent<SaveSystem>();
    auto& login = world.Object("FirebaseLogin").AddComponent<FirebaseLogin>();
    Launch();
    world.Run(1.0f);
    EXPECT_EQ(login.user_id_cek, "anon-1");

    manager->SignInWithGoogle();
    // Longer than the other waits, since loading the new user's document follows the sign-in
    // steps.
    world.Run(1.5f);
    EXPECT_EQ(login.user_id_cek, "g-2");
    EXPECT_TRUE(world.fakes.documents->Get("players", "g-2"));  // that user's record was loaded (made new)
}

// The outcomes apply to two successive steps, and the text is what the log must hold after the
// failing one.
struct FlowFailureCase {
    const char* name;
    platform::FakeOutcome google;
    platform::FakeOutcome auth;
    const char* error;
};

class DataBaseFailureTest : public DataBaseManagerTest,
                            public ::testing::WithParamInterface<FlowFailureCase> {};

TEST_P(DataBaseFailureTest, LogsAndChangesNothing) {
    // Where Google fails, authentication is left to succeed, so the zero writes below show that
    // the flow stopped at the first step. In the last row Google succeeds and the second step has
    // to stop it.
    world.fakes.googleSignIn->SetOutcome(GetParam().google);
    world.fakes.auth->SetSignInOutcome(GetParam().auth);
    Launch();
    manager->SignInWithGoogle();
    world.Run(1.0f);
    EXPECT_TRUE(world.log.Contains(GetParam().error));
    EXPECT_EQ(world.fakes.records->WriteCount(), 0);
    EXPECT_FALSE(manager->user);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DataBaseManager, DataBaseFailureTest,
    ::testing::Values(FlowFailureCase{"GoogleCancelled", platform::FakeOutcome::Cancel,
                                      platform::FakeOutcome::Succeed, "Google girişi başarısız!"},
                      FlowFailureCase{"GoogleFailed", platform::FakeOutcome::Fail,
                                      platform::FakeOutcome::Succeed, "Google girişi başarısız!"},
                      FlowFailureCase{"AuthFailed", platform::FakeOutcome::Succeed,
                                      platform::FakeOutcome::Fail, "Firebase Auth başarısız!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataBaseManagerTest, WithoutDependenciesTheFlowEndsAfterTheGoogleSignIn) {
    // Set before launch because the check runs during startup; a later change would come after its
    // result.
    world.fakes.cloudCheck->SetStatus(platform::DependencyStatus::UnavailableMissing);
    Launch();
    EXPECT_TRUE(world.log.Contains("Firebase başlatılamadı: UnavailableMissing"));
    manager->SignInWithGoogle();
    world.Run(1.0f);
    // The Google step does not wait for the dependency check, so it is still counted once. The
    // flow stops before authentication, and nothing is written.
    EXPECT_EQ(world.fakes.googleSignIn->SignInCount(), 1);
    EXPECT_EQ(world.fakes.auth->SignInCount(), 0);
    EXPECT_EQ(world.fakes.records->WriteCount(), 0);
}

TEST_F(DataBaseManagerTest, WriteFailureIsLoggedWithItsFullText) {
    Launch();
    world.fakes.records->SetWriteFailure(platform::Error{"DatabaseException", "disk full", {}});
    // Called directly, without a sign-in, so the write is the only step that can fail. One frame
    // is enough to deliver its result, and the log joins the error's type and message with a
    // colon.
    manager->SaveUserData("g-1", "a@b.com");
    world.Run(0.25f);
    EXPECT_TRUE(world.log.Contains("Veri kaydedilirken hata oluştu: DatabaseException: disk full"));
}

}  // namespace
}  // namespace game
