// fake_google_sign_in: GoogleSignIn answering the account and outcome a test chooses.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/fake_outcome.h"
#include "platform/google_sign_in.h"

namespace platform {

// Plays a Google sign-in with a default account that succeeds unless a test chooses otherwise.
// Outcome and account are independent: the account is reported only on success and survives a
// switch to failure and back.
class FakeGoogleSignIn : public GoogleSignIn {
public:
    explicit FakeGoogleSignIn(engine::MainThreadQueue& queue) : queue_(queue) {}

    void SetOutcome(FakeOutcome outcome) { outcome_ = outcome; }
    void SetAccount(std::string email, std::string displayName, std::string idToken);

    int SignInCount() const { return signInCount_; }
    // Holds default values until the first SignIn, so check SignInCount before relying on it.
    const GoogleSignInConfig& LastConfig() const { return lastConfig_; }

    void SignIn(GoogleSignInConfig config, GoogleSignInCallback callback) override;

private:
    engine::MainThreadQueue& queue_;
    FakeOutcome outcome_ = FakeOutcome::Succeed;
    std::string email_ = "player@example.com";
    std::string displayName_ = "Player";
    std::string idToken_ = "fake-google-id-token";
    int signInCount_ = 0;
    GoogleSignInConfig lastConfig_;
};

}  // namespace platform
