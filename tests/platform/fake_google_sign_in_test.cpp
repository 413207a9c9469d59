// Tests of the fake Google sign-in.
#include "platform/fake_google_sign_in.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs the fake Google sign-in through success, cancellation and failure, with each answer
// arriving only on Drain. The account is set once and the outcome is switched before every
// request, so one object serves all three cases.
TEST(FakeGoogleSignInTest, AnswersTheChosenOutcomeOnDrain) {
    engine::MainThreadQueue queue;
    FakeGoogleSignIn google(queue);
    // The quote inside the address must come back unchanged in the result.
    google.SetAccount("a\"b@example.com", "Ayşe", "token-1");
    const struct {
        FakeOutcome outcome;
        bool succeeded, cancelled;
    } cases[] = {
        {FakeOutcome::Succeed, true, false},
        {FakeOutcome::Cancel, false, true},
        {FakeOutcome::Fail, false, false},
    };
    for (const auto& c : cases) {
        google.SetOutcome(c.outcome);
        std::optional<GoogleSignInResult> result;
        google.SignIn(GoogleSignInConfig{"client-id", true}, [&](GoogleSignInResult r) { result = r; });
        EXPECT_FALSE(result.has_value());
        queue.Drain();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->Succeeded(), c.succeeded);
        // A failed sign-in is neither succeeded nor cancelled, which is how a caller tells it from
        // one the user gave up.
        EXPECT_EQ(result->cancelled, c.cancelled);
        if (c.succeeded) {
            EXPECT_EQ(result->idToken, "token-1");
            EXPECT_EQ(result->email, "a\"b@example.com");
        }
    }
    EXPECT_EQ(google.LastConfig().webClientId, "client-id");
    EXPECT_EQ(google.SignInCount(), 3);
}

}  // namespace
}  // namespace platform
