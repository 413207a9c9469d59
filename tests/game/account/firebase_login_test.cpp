// Tests of the sign-in: launches with and without a remembered user, the dependency check,
// anonymous and games-platform sign-in, linking, sign-out, and a second sign-in component.
#include "game/account/firebase_login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/account/fake_world.h"
#include "game/account/save_system.h"
#include "game/data/data_manager.h"

namespace game {
namespace {

using platform::User;

// The sign-in component with its panel, caption and button, the cloud save and the data manager.
class FirebaseLoginTest : public ::testing::Test {
protected:
    // Builds the objects, wires the sign-in's three fields and only then calls BeginPlay, so
    // start-up finds the panel, caption and button in place. What start-up must meet, such as a
    // remembered user or a failing dependency check, has to be set on the fakes before this call.
    // The second of simulated time lets the check, the first notification and a load complete.
    void Launch() {
        auto& managers = world.Object("Managers");
        data = &managers.AddComponent<DataManager>();
        managers.AddComponent<SaveSystem>();
        auto& loginObject = world.Object("FirebaseLogin");
        login = &loginObject.AddComponent<FirebaseLogin>();
        panel = &world.Object("SignIn");
        auto& connect = world.Object("Connect");
        caption = &connect.AddComponent<engine::Text>();
        // A text that no expectation uses, so "Connected" or "Connect" later proves that the
        // sign-in wrote the caption.
        caption->text = "Link";
        button = &connect.AddComponent<engine::Button>();
        login->girisyeri = panel;
        login->connect_text = caption;
        login->Connect_button = button;
        world.scene->BeginPlay();
        world.Run(1.0f);
    }

    platform::FakeAuthService& auth() { return *world.fakes.auth; }
    int Reads() const { return world.fakes.documents->ReadCount(); }
    bool Logged(std::string_view text) const { return world.log.Contains(text); }
    // Adds each comparison as 0 or 1. It counts over the whole log, start-up included, so an
    // expected count of 1 also rules out errors during the launch.
    int Errors() const {
        int count = 0;
        for (const auto& line : world.log.lines()) count += line.level == engine::LogLevel::Error;
        return count;
    }

    // Declared first and so destroyed last. The pointers below refer to objects inside it and stay
    // null until Launch, while auth() and Reads() go straight to the fakes and work before it.
    testing::FakeWorld world;
    DataManager* data = nullptr;
    FirebaseLogin* login = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Text* caption = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(FirebaseLoginTest, FirstLaunchWithoutUserWaitsAtThePanel) {
    Launch();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(login->isLoggedIn);
    EXPECT_FALSE(login->onaylandi);
    // Without a user the caption and button look as they do for a linked account; an anonymous
    // user is the case that changes both.
    EXPECT_EQ(caption->text, "Connected");
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(Reads(), 0);
    EXPECT_TRUE(Logged("Auth State Changed Called"));
    EXPECT_EQ(auth().ListenerCount(), 1u);
}

// One remembered user and what the connect button should show for it. The name becomes the suffix
// of the test's name, so it must be unique and made of letters and digits.
struct RememberedCase {
    const char* name;
    bool anonymous;
    const char* caption;
    bool buttonEnabled;
};

class RememberedUserTest : public FirebaseLoginTest, public ::testing::WithParamInterface<RememberedCase> {};

// The user is remembered before the launch, so nothing is tapped: the start-up notification alone
// has to set the identifier, update the caption, hide the panel and start one load.
TEST_P(RememberedUserTest, SignsInWithoutATapAndLoads) {
    auth().RememberUser(User{"uid-7", "Seven", "", GetParam().anonymous, true});
    Launch();
    EXPECT_TRUE(Logged("Signed in uid-7"));
    EXPECT_EQ(login->user_id_cek, "uid-7");
    EXPECT_EQ(caption->text, GetParam().caption);
    EXPECT_EQ(button->interactable, GetParam().buttonEnabled);
    EXPECT_FALSE(panel->activeSelf());  // hidden again by the login check
    EXPECT_TRUE(login->isLoggedIn);
    EXPECT_EQ(Reads(), 1);
    EXPECT_TRUE(login->onaylandi);  // no document yet: the new player's record opened the gate
    ASSERT_TRUE(data->playerData);
}

INSTANTIATE_TEST_SUITE_P(FirebaseLogin, RememberedUserTest,
                         ::testing::Values(RememberedCase{"Linked", false, "Connected", true},
                                           RememberedCase{"Anonymous", true, "Connect", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A user is remembered as well, to show that a failed check stops the sign-in before it looks at
// the user: no identifier is acted on and no document is read.
TEST_F(FirebaseLoginTest, FailedDependencyCheckStopsAtThePanel) {
    world.fakes.cloudCheck->SetStatus(platform::DependencyStatus::UnavailableUpdaterequired);
    auth().RememberUser(User{"uid-7", "Seven", "", false, true});
    Launch();
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(Logged("Could not resolve all Firebase dependencies: UnavailableUpdaterequired"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(login->isLoggedIn);
    EXPECT_FALSE(login->onaylandi);
    // The component's own pointer stays null. The fixture's auth() is the fake itself, which is
    // why the sign-in count can still be read below.
    EXPECT_EQ(login->auth, nullptr);
    EXPECT_EQ(Reads(), 0);
    // Without the service the buttons do nothing.
    login->SignInAnonymouslyAsync();
    login->SignOut();
    // As long as the other tests give a sign-in to complete, so a request that did slip through
    // would show in the count.
    world.Run(1.5f);
    EXPECT_EQ(auth().SignInCount(), 0);
    EXPECT_FALSE(world.scene->quitRequested());
}

TEST_F(FirebaseLoginTest, AnonymousSignInLoadsThroughTheNotification) {
    Launch();
    login->SignInAnonymouslyAsync();
    world.Run(1.5f);
    // The two spaces are right: an anonymous user has an empty display name, which leaves nothing
    // between the colon's space and the bracket.
    EXPECT_TRUE(Logged("User signed in successfully:  (anon-1)"));
    // The completion asks before the handler has set isLoggedIn; the notification asks again.
    EXPECT_TRUE(Logged("Kullanıcı giriş yapmadan veri yüklenemez."));
    // One read, although a load was asked for twice: the refused request never reaches the store.
    EXPECT_EQ(Reads(), 1);
    EXPECT_EQ(login->user_id_cek, "anon-1");
    EXPECT_EQ(caption->text, "Connect");
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(login->onaylandi);

    // A notification with the same user still updates the caption and asks for a load.
    login->AuthStateChanged();
    world.Run(0.25f);
    // The count goes from 1 to 2, so a repeated notification is not filtered out by comparing
    // identifiers.
    EXPECT_EQ(Reads(), 2);
}

// First a sign-in with a credential that the service already knows, then a link onto an anonymous
// user. The sign-in takes the account's identifier, pg-1, while the link must leave anon-9 as it
// is, because the player's document is stored under that identifier.
TEST_F(FirebaseLoginTest, PlayGamesSignInThenLinkKeepsTheIdentifier) {
    // Ties the credential made from this server code to pg-1. The sign-in has to present the same
    // code to end up as that user.
    auth().AddAccount(platform::PlayGamesCredential("fake-server-code"),
                      User{"pg-1", "Racer", "", false, true});
    Launch();
    login->SignInWithPlayGames();
    world.Run(1.5f);
    EXPECT_TRUE(Logged("User signed in successfully: Racer (pg-1)"));
    EXPECT_EQ(login->user_id_cek, "pg-1");
    EXPECT_EQ(Reads(), 1);
    EXPECT_TRUE(login->onaylandi);
    EXPECT_FALSE(world.fakes.gamesPlatform->LastForceRefresh());

    // Swaps the current user under the running component. The identifier is set by hand to match,
    // and the new server code belongs to no registered account, so the credential is free to be
    // linked.
    auth().RememberUser(User{"anon-9", "", "", true, true});
    login->user_id_cek = "anon-9";
    world.fakes.gamesPlatform->SetServerCode("second-code");
    login->LinkAccountWithPlayGames();
    world.Run(1.5f);
    EXPECT_TRUE(Logged("Credentials successfully linked to Firebase user to Google Play account:  (anon-9)"));
    EXPECT_EQ(login->user_id_cek, "anon-9");
}

// The status decides the games-platform step and signIn the step after it, so a case can fail at
// either one. The error text is only the beginning of the expected line.
struct PlayGamesFailureCase {
    const char* name;
    platform::SignInStatus status;
    platform::FakeOutcome signIn;
    const char* error;
};

class PlayGamesFailureTest : public FirebaseLoginTest,
                             public ::testing::WithParamInterface<PlayGamesFailureCase> {};

TEST_P(PlayGamesFailureTest, LogsAndStays) {
    world.fakes.gamesPlatform->SetAuthenticateStatus(GetParam().status);
    auth().SetSignInOutcome(GetParam().signIn);
    Launch();
    login->SignInWithPlayGames();
    world.Run(1.5f);
    EXPECT_EQ(Errors(), 1);
    // rfind with position 0 finds a match only at the start, so this is a prefix test; the
    // "Failed" message goes on with details after its prefix. The error must also be the last line
    // logged, which means nothing carries on after it.
    EXPECT_EQ(world.log.lines().back().text.rfind(GetParam().error, 0), 0u) << world.log.lines().back().text;
    EXPECT_TRUE(login->user_id_cek.empty());
    EXPECT_TRUE(panel->activeSelf());
}

// "Platform" leaves the second step on Succeed, so its error can only come from the first. The
// other two pass the first step and fail in the second.
INSTANTIATE_TEST_SUITE_P(
    FirebaseLogin, PlayGamesFailureTest,
    ::testing::Values(
        PlayGamesFailureCase{"Platform", platform::SignInStatus::Canceled, platform::FakeOutcome::Succeed,
                             "Play Games Authentication failed."},
        PlayGamesFailureCase{"Cancelled", platform::SignInStatus::Success, platform::FakeOutcome::Cancel,
                             "SignInWithCredentialAsync was canceled."},
        PlayGamesFailureCase{"Failed", platform::SignInStatus::Success, platform::FakeOutcome::Fail,
                             "SignInWithCredentialAsync encountered an error: FakeAuthError: "}),
    [](const auto& info) { return std::string(info.param.name); });

// Sign-out saves the record while still signed in, then signs out and quits.
TEST_F(FirebaseLoginTest, SignOutQuits) {
    // The launch leaves a loaded record for this user, which gives the sign-out something to save
    // before it quits.
    auth().RememberUser(User{"uid-7", "Seven", "", false, true});
    Launch();
    login->SignOut();
    world.Run(0.25f);
    EXPECT_TRUE(world.scene->quitRequested());
    EXPECT_EQ(auth().SignOutCount(), 1);
    EXPECT_FALSE(auth().CurrentUser());
}

TEST_F(FirebaseLoginTest, SecondComponentRemovesItselfAndTheFirstKeepsItsSubscription) {
    auth().RememberUser(User{"uid-7", "Seven", "", false, true});
    Launch();
    // A Ref turns false once its object is destroyed, where a plain pointer would dangle. It
    // refers to the game object, so the check below shows that the duplicate takes its whole
    // object with it.
    engine::Ref<engine::GameObject> second(&world.Object("Later"));
    second->AddComponent<FirebaseLogin>();
    world.Run(0.25f);
    EXPECT_FALSE(second);
    EXPECT_EQ(FirebaseLogin::instance, login);
    EXPECT_EQ(login->user_id_cek, "uid-7");
    // Neither 2 nor 0: the duplicate must not stay subscribed, and its removal must not cancel the
    // subscription of the first.
    EXPECT_EQ(auth().ListenerCount(), 1u);
}

}  // namespace
}  // namespace game
