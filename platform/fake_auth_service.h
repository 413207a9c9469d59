// fake_auth_service: in-memory AuthService with switchable outcomes and a chosen remembered user.
#pragma once

#include <map>
#include <vector>

#include "engine/main_thread_queue.h"
#include "platform/auth_service.h"
#include "platform/fake_outcome.h"

namespace platform {

class FakeAuthService : public AuthService {
public:
    explicit FakeAuthService(engine::MainThreadQueue& queue);

    // ---- switches and set-up
    // The user restored at launch: current at once, no notification.
    void RememberUser(User user);
    // The account a credential signs in to; unknown credentials make a new non-anonymous account.
    void AddAccount(const Credential& credential, User user);
    void SetSignInOutcome(FakeOutcome outcome) { signInOutcome_ = outcome; }
    void SetLinkOutcome(FakeOutcome outcome) { linkOutcome_ = outcome; }
    void SetTokenFailure(bool fail) { tokenFailure_ = fail; }

    // ---- inspection
    int SignInCount() const { return signInCount_; }
    int SignOutCount() const { return signOutCount_; }
    const std::vector<Credential>& CredentialsUsed() const { return credentialsUsed_; }
    std::size_t ListenerCount() const { return listeners_.size(); }

    // ---- AuthService
    std::optional<User> CurrentUser() const override { return user_; }
    SubscriptionId SubscribeStateChanged(std::function<void()> listener) override;
    void UnsubscribeStateChanged(SubscriptionId id) override;
    void SignInAnonymously(AuthCallback callback) override;
    void SignInWithCredential(Credential credential, AuthCallback callback) override;
    void LinkWithCredential(Credential credential, AuthCallback callback) override;
    void SignOut() override;
    void GetIdToken(TokenCallback callback) override;

private:
    static std::string Key(const Credential& credential);
    void CompleteSignIn(FakeOutcome outcome, std::function<User()> makeUser, AuthCallback callback);
    void NotifyStateChanged();

    engine::MainThreadQueue& queue_;
    std::optional<User> user_;
    std::map<std::string, User> accounts_;  // by credential
    std::map<SubscriptionId, std::function<void()>> listeners_;
    SubscriptionId nextSubscription_ = 1;
    FakeOutcome signInOutcome_ = FakeOutcome::Succeed;
    FakeOutcome linkOutcome_ = FakeOutcome::Succeed;
    bool tokenFailure_ = false;
    int nextUser_ = 1;
    int signInCount_ = 0;
    int signOutCount_ = 0;
    std::vector<Credential> credentialsUsed_;
};

}  // namespace platform
