// auth_service: the account service interface: current user, sign-in, linking, sign-out, ID tokens.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

struct User {
    std::string uid;
    std::string displayName;
    std::string email;
    bool isAnonymous = false;
    bool isValid = false;

    bool operator==(const User&) const = default;
};

enum class CredentialProvider { PlayGames, Google };

struct Credential {
    CredentialProvider provider = CredentialProvider::PlayGames;
    std::string secret;  // a games-platform server code or a Google identity token

    bool operator==(const Credential&) const = default;
};

Credential PlayGamesCredential(std::string serverAuthCode);
Credential GoogleCredential(std::string idToken);

struct AuthResult {
    bool cancelled = false;
    std::optional<Error> error;
    User user;  // the signed-in (or linked) user on success

    bool Succeeded() const { return !cancelled && !error; }
};

using AuthCallback = std::function<void(AuthResult)>;
using TokenCallback = std::function<void(std::optional<std::string> idToken, std::optional<Error> error)>;
using SubscriptionId = int;

class AuthService {
public:
    virtual ~AuthService() = default;

    // The signed-in user, or none. Answers at once, also for a sign-in remembered from an earlier launch.
    virtual std::optional<User> CurrentUser() const = 0;

    // The listener runs from the main-thread queue after every sign-in and after a sign-out
    // that ended a sign-in. Linking does not notify.
    virtual SubscriptionId SubscribeStateChanged(std::function<void()> listener) = 0;
    virtual void UnsubscribeStateChanged(SubscriptionId id) = 0;

    // On success the current user is already set when the callback runs; the state-change
    // listeners run after it.
    virtual void SignInAnonymously(AuthCallback callback) = 0;
    virtual void SignInWithCredential(Credential credential, AuthCallback callback) = 0;

    // Attaches the credential to the current user; the user keeps its identifier.
    virtual void LinkWithCredential(Credential credential, AuthCallback callback) = 0;

    // Ends the sign-in at once (CurrentUser() is empty on return) and forgets the remembered one.
    virtual void SignOut() = 0;

    // A bearer token for the current user, refreshed when it has expired.
    virtual void GetIdToken(TokenCallback callback) = 0;

    // The server refused the last token (its signing secret changed, say): the next GetIdToken
    // fetches a fresh one instead of answering from the cache.
    virtual void InvalidateIdToken() {}

    // A problem with the files that remember the sign-in (an unwritable folder, a damaged file
    // set aside), for the sign-in panel; empty when there is none.
    virtual std::string LocalFileProblem() const { return {}; }
};

}  // namespace platform
