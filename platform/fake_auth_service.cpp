// fake_auth_service: see the header. Outcomes are decided at the call; users change when the
// completion runs, as with the real service.
#include "platform/fake_auth_service.h"

namespace platform {

namespace {

// Simulates an account service in memory, delivering results through the main-thread queue. Both
// sign-in methods go through CompleteSignIn, which takes the outcome at the call but builds and
// stores the user inside the posted task. A successful sign-in, and a sign-out that had a user,
// then notify the listeners through a further post; linking does not notify. Tasks that touch the
// state capture a raw this, so the service must outlive them.
AuthResult Ended(FakeOutcome outcome, const char* what) {
    AuthResult result;
    if (outcome == FakeOutcome::Cancel) result.cancelled = true;
    if (outcome == FakeOutcome::Fail)
        result.error = Error{"FakeAuthError", std::string(what) + " failed", {}};
    return result;
}

}  // namespace

FakeAuthService::FakeAuthService(engine::MainThreadQueue& queue) : queue_(queue) {}

void FakeAuthService::RememberUser(User user) {
    user_ = std::move(user);
}

void FakeAuthService::AddAccount(const Credential& credential, User user) {
    // Adding the same credential again replaces the earlier account.
    accounts_[Key(credential)] = std::move(user);
}

std::string FakeAuthService::Key(const Credential& credential) {
    // The prefix keeps equal secrets of different providers apart: "abc" becomes "playgames:abc"
    // or "google:abc".
    return (credential.provider == CredentialProvider::PlayGames ? "playgames:" : "google:") +
           credential.secret;
}

SubscriptionId FakeAuthService::SubscribeStateChanged(std::function<void()> listener) {
    // Ids count up and are not reused, so unsubscribing twice with an old id cannot remove a newer
    // listener.
    const SubscriptionId id = nextSubscription_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void FakeAuthService::UnsubscribeStateChanged(SubscriptionId id) {
    listeners_.erase(id);
}

void FakeAuthService::NotifyStateChanged() {
    queue_.Post([this] {
        // Looping over a copy lets a listener subscribe or unsubscribe while it is being called.
        // One removed during the round may still be called in it; one added waits for the next.
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) listener();
    });
}

void FakeAuthService::CompleteSignIn(FakeOutcome outcome, std::function<User()> makeUser,
                                     AuthCallback callback) {
    // Counts attempts, so cancelled and failed sign-ins are included.
    ++signInCount_;
    queue_.Post([this, outcome, makeUser = std::move(makeUser), callback = std::move(callback)] {
        AuthResult result = Ended(outcome, "sign-in");
        if (outcome == FakeOutcome::Succeed) {
            // Run here, not at the call, so the account lookup and the new user number reflect the
            // state at completion.
            user_ = makeUser();
            result.user = *user_;
        }
        callback(std::move(result));
        // Comes after the callback, so the caller has its result before the listeners hear of the
        // change.
        if (outcome == FakeOutcome::Succeed) NotifyStateChanged();
    });
}

void FakeAuthService::SignInAnonymously(AuthCallback callback) {
    CompleteSignIn(
        signInOutcome_,
        [this] {
            // The counter is shared with credential accounts: an anonymous sign-in followed by an
            // unknown credential gives "anon-1" and then "user-2".
            const std::string uid = "anon-" + std::to_string(nextUser_++);
            return User{uid, "", "", true, true};
        },
        std::move(callback));
}

void FakeAuthService::SignInWithCredential(Credential credential, AuthCallback callback) {
    credentialsUsed_.push_back(credential);
    CompleteSignIn(
        signInOutcome_,
        [this, key = Key(credential)] {
            auto found = accounts_.find(key);
            if (found == accounts_.end()) {
                const std::string uid = "user-" + std::to_string(nextUser_++);
                // Stored under the credential, so the next sign-in with it returns the same uid.
                found = accounts_.emplace(key, User{uid, "Player " + uid, "", false, true}).first;
            }
            return found->second;
        },
        std::move(callback));
}

void FakeAuthService::LinkWithCredential(Credential credential, AuthCallback callback) {
    credentialsUsed_.push_back(credential);
    queue_.Post([this, outcome = linkOutcome_, key = Key(credential), callback = std::move(callback)] {
        AuthResult result = Ended(outcome, "link");
        if (outcome == FakeOutcome::Succeed) {
            const auto bound = accounts_.find(key);
            if (!user_) {
                // The outcome switch only permits a link; the signed-in user and the existing
                // binding are checked when the task runs.
                result.error = Error{"FakeAuthError", "no user is signed in", {}};
            } else if (bound != accounts_.end() && bound->second.uid != user_->uid) {
                result.error = Error{"FakeAuthError", "the credential is linked to another account", {}};
            } else {
                // Upgrades the current user in place: "anon-1" keeps its uid, and later sign-ins
                // with this credential lead to it.
                user_->isAnonymous = false;
                accounts_[key] = *user_;
                result.user = *user_;
            }
        }
        callback(std::move(result));
    });
}

void FakeAuthService::SignOut() {
    ++signOutCount_;
    // Must be read before the reset. Signing out with nobody signed in is counted but notifies no
    // one.
    const bool hadUser = user_.has_value();
    user_.reset();
    if (hadUser) NotifyStateChanged();
}

void FakeAuthService::GetIdToken(TokenCallback callback) {
    std::optional<std::string> token;
    std::optional<Error> error;
    // The answer is settled at the call, so a sign-out before the callback runs does not change
    // it. Exactly one of token and error is set.
    if (tokenFailure_ || !user_) {
        error = Error{"FakeAuthError", user_ ? "token refresh failed" : "no user is signed in", {}};
    } else {
        token = "fake-token-" + user_->uid;
    }
    queue_.Post([callback = std::move(callback), token, error] { callback(token, error); });
}

}  // namespace platform
