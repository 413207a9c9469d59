// google_sign_in: the Google account sign-in yielding an identity token.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

// Defines the sign-in request, its result and the interface that connects them through a callback.
// A result is a cancellation, an error or an account.
struct GoogleSignInConfig {
    std::string webClientId;
    bool requestIdToken = true;
};

struct GoogleSignInResult {
    bool cancelled = false;
    std::optional<Error> error;
    std::string idToken;
    std::string email;
    std::string displayName;

    // Does not look at idToken, which may be empty on success when the config did not request it.
    bool Succeeded() const { return !cancelled && !error; }
};

using GoogleSignInCallback = std::function<void(GoogleSignInResult)>;

class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;
    virtual void SignIn(GoogleSignInConfig config, GoogleSignInCallback callback) = 0;
};

}  // namespace platform
