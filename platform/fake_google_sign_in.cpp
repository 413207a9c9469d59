// fake_google_sign_in: see the header.
#include "platform/fake_google_sign_in.h"

namespace platform {

// Builds the whole sign-in result at the call from the chosen outcome and account, then posts only
// its delivery, so later changes to either leave a queued result untouched.
void FakeGoogleSignIn::SetAccount(std::string email, std::string displayName, std::string idToken) {
    email_ = std::move(email);
    displayName_ = std::move(displayName);
    idToken_ = std::move(idToken);
}

void FakeGoogleSignIn::SignIn(GoogleSignInConfig config, GoogleSignInCallback callback) {
    ++signInCount_;
    // Recorded whatever the outcome, so a cancelled or failed attempt can be inspected too.
    lastConfig_ = config;
    GoogleSignInResult result;
    switch (outcome_) {
        case FakeOutcome::Cancel:
            result.cancelled = true;
            break;
        case FakeOutcome::Fail:
            result.error = Error{"FakeGoogleSignInError", "sign-in failed", {}};
            break;
        case FakeOutcome::Succeed:
            // Without requestIdToken the sign-in still succeeds, with email and name but an empty
            // token.
            result.idToken = config.requestIdToken ? idToken_ : std::string();
            result.email = email_;
            result.displayName = displayName_;
            break;
    }
    queue_.Post([callback = std::move(callback), result = std::move(result)]() mutable {
        callback(std::move(result));
    });
}

}  // namespace platform
