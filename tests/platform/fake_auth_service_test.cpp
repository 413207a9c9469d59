// Tests of the fake account service: same timing as the real one, switchable outcomes,
// remembered users and linking that keeps the identifier.
#include "platform/fake_auth_service.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Drives the fake account service through a queue that each test drains by hand, so the order of
// effects can be checked step by step. A listener subscribed in the constructor logs "changed",
// and the callbacks built by Record log "callback" into the same vector, which makes their
// relative order visible. A successful sign-in needs one Drain for its callback and another for
// the notification. The queue is declared before the service because the service is constructed
// from it.
class FakeAuthServiceTest : public ::testing::Test {
protected:
    FakeAuthServiceTest() {
        auth.SubscribeStateChanged([this] { events.push_back("changed"); });
    }

    // The callback writes through the pointer when the queue is drained, so the target must still
    // be alive at that Drain.
    AuthCallback Record(AuthResult* into) {
        return [this, into](AuthResult result) {
            events.push_back("callback");
            *into = std::move(result);
        };
    }

    engine::MainThreadQueue queue;
    FakeAuthService auth{queue};
    std::vector<std::string> events;
};

TEST_F(FakeAuthServiceTest, SignInCompletesOnDrainThenNotifiesOnTheNextDrain) {
    AuthResult result;
    auth.SignInAnonymously(Record(&result));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(auth.CurrentUser().has_value());

    // This drain delivers only the callback. The user is already current by then, while the
    // notification waits for the next drain.
    queue.Drain();
    EXPECT_EQ(events, (std::vector<std::string>{"callback"}));
    ASSERT_TRUE(result.Succeeded());
    EXPECT_TRUE(result.user.isAnonymous);
    EXPECT_EQ(auth.CurrentUser(), result.user);

    queue.Drain();
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "changed"}));
}

TEST_F(FakeAuthServiceTest, SwitchedOutcomesLeaveTheUserAsItWas) {
    // Starting from a known user makes it visible if a cancelled or failed sign-in clears or
    // replaces it.
    auth.RememberUser(User{"kept", "", "", true, true});
    const struct {
        FakeOutcome outcome;
        bool cancelled;
        bool error;
    } cases[] = {{FakeOutcome::Cancel, true, false}, {FakeOutcome::Fail, false, true}};
    for (const auto& c : cases) {
        auth.SetSignInOutcome(c.outcome);
        AuthResult anonymous, credential;
        auth.SignInAnonymously(Record(&anonymous));
        auth.SignInWithCredential(PlayGamesCredential("code"), Record(&credential));
        queue.Drain();
        // A notification would arrive one drain after the callbacks, so with a single drain the
        // zero count at the end would prove little.
        queue.Drain();
        for (const AuthResult* result : {&anonymous, &credential}) {
            EXPECT_EQ(result->cancelled, c.cancelled);
            // Cancelling is not an error: Cancel sets the flag and leaves the error empty, and
            // Fail does the opposite.
            EXPECT_EQ(result->error.has_value(), c.error);
        }
        EXPECT_EQ(auth.CurrentUser()->uid, "kept");
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "changed"), 0);
}

TEST_F(FakeAuthServiceTest, RememberedUserIsCurrentAtOnceWithoutNotification) {
    auth.RememberUser(User{"u-9", "Ali", "", false, true});
    EXPECT_EQ(auth.CurrentUser()->uid, "u-9");
    queue.Drain();
    EXPECT_TRUE(events.empty());
}

TEST_F(FakeAuthServiceTest, LinkKeepsTheUidAndLaterSignInsReachTheSameAccount) {
    AuthResult anonymous, linked, conflict, later;
    auth.SignInAnonymously(Record(&anonymous));
    queue.Drain();
    auth.LinkWithCredential(PlayGamesCredential("p"), Record(&linked));
    queue.Drain();
    ASSERT_TRUE(linked.Succeeded());
    EXPECT_EQ(linked.user.uid, anonymous.user.uid);
    EXPECT_FALSE(auth.CurrentUser()->isAnonymous);

    // Signing out takes effect without a drain. It ends the sign-in but keeps the account and its
    // link to "p", which the next sign-in relies on.
    auth.SignOut();
    EXPECT_FALSE(auth.CurrentUser().has_value());
    auth.SignInWithCredential(PlayGamesCredential("p"), Record(&later));
    queue.Drain();
    EXPECT_EQ(later.user.uid, anonymous.user.uid);

    // The same credential cannot be linked to another account.
    auth.AddAccount(GoogleCredential("g"), User{"google-user", "G", "g@example.com", false, true});
    // The current user must differ from the account that owns "p", otherwise the link below would
    // not be a conflict.
    auth.SignInWithCredential(GoogleCredential("g"), Record(&later));
    queue.Drain();
    EXPECT_EQ(later.user.email, "g@example.com");
    auth.LinkWithCredential(PlayGamesCredential("p"), Record(&conflict));
    queue.Drain();
    EXPECT_TRUE(conflict.error.has_value());

    auth.SetLinkOutcome(FakeOutcome::Cancel);
    // "other" is linked to nobody, so this result comes from the switch and not from a conflict.
    // The callback replaces the whole earlier result.
    auth.LinkWithCredential(PlayGamesCredential("other"), Record(&conflict));
    queue.Drain();
    EXPECT_TRUE(conflict.cancelled);
}

TEST_F(FakeAuthServiceTest, SignOutNotifiesOnlyWhenItEndsASignIn) {
    auth.SignOut();
    queue.Drain();
    EXPECT_TRUE(events.empty());
    auth.RememberUser(User{"u", "", "", false, true});
    auth.SignOut();
    EXPECT_TRUE(events.empty());
    queue.Drain();
    EXPECT_EQ(events, (std::vector<std::string>{"changed"}));
    // Both calls are counted, although the first found nobody signed in and notified nobody.
    EXPECT_EQ(auth.SignOutCount(), 2);
}

TEST_F(FakeAuthServiceTest, TokensNeedAUserAndCanBeSwitchedToFail) {
    auth.RememberUser(User{"u", "", "", false, true});
    const struct {
        bool fail;
        bool token;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        auth.SetTokenFailure(c.fail);
        std::optional<bool> gotToken;
        auth.GetIdToken([&](std::optional<std::string> token, std::optional<Error> error) {
            gotToken = token.has_value();
            // Comparing the two flags for inequality demands exactly one of token and error, never
            // both or neither.
            EXPECT_NE(token.has_value(), error.has_value());
        });
        EXPECT_FALSE(gotToken.has_value());
        queue.Drain();
        // An optional that was never filled differs from both true and false, so a missing answer
        // fails here too.
        EXPECT_EQ(gotToken, c.token);
    }
}

}  // namespace
}  // namespace platform
