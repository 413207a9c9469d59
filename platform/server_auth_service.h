// server_auth_service: AuthService over zedroad-server's /v1/auth endpoints, remembering the
// sign-in across launches in its credentials file.
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "engine/main_thread_queue.h"
#include "platform/auth_service.h"
#include "platform/server_api.h"

namespace platform {

struct ServerAuthConfig {
    std::string baseUrl;
    std::string credentialsPath;  // empty: the sign-in is not remembered
};

class ServerAuthService : public AuthService {
public:
    // Restores the remembered user at once; its ID token is fetched on the first GetIdToken.
    ServerAuthService(HttpClient& http, engine::MainThreadQueue& queue, ServerAuthConfig config);

    std::optional<User> CurrentUser() const override { return user_; }
    SubscriptionId SubscribeStateChanged(std::function<void()> listener) override;
    void UnsubscribeStateChanged(SubscriptionId id) override;
    void SignInAnonymously(AuthCallback callback) override;
    void SignInWithCredential(Credential credential, AuthCallback callback) override;
    void LinkWithCredential(Credential credential, AuthCallback callback) override;
    void SignOut() override;
    // Only the server's explicit "unknown refresh token" ends the sign-in, and the credentials
    // file is then kept aside, not deleted; any other failure leaves the sign-in as it is.
    void GetIdToken(TokenCallback callback) override;
    void InvalidateIdToken() override { idToken_.clear(); }
    std::string LocalFileProblem() const override { return localFileProblem_; }

private:
    using Clock = std::chrono::steady_clock;

    struct Session {
        User user;
        std::string idToken;
        std::string refreshToken;
        Clock::time_point expiresAt;
    };

    void SignInWith(std::string path, nlohmann::json body, AuthCallback callback);
    void ApplySession(const Session& session, bool notify);
    // `setAsideReason` empty: the credentials file is deleted (sign-out); otherwise it is kept
    // under a dated name.
    void EndSignIn(const std::string& setAsideReason = {});
    void RestoreRememberedSignIn();
    void Remember(const Session& session);
    void NotifyStateChanged();
    void StartRefresh();
    void FinishRefresh(std::optional<std::string> token, std::optional<Error> error);
    void PostResult(AuthCallback callback, AuthResult result);

    static nlohmann::json CredentialBody(const Credential& credential);
    static std::optional<Session> ParseSession(const nlohmann::json& json);

    engine::MainThreadQueue& queue_;
    ServerApi api_;
    std::string credentialsPath_;
    std::string localFileProblem_;
    std::optional<User> user_;
    std::string idToken_;
    std::string refreshToken_;
    Clock::time_point expiresAt_{};
    unsigned generation_ = 0;  // changes with every sign-in and sign-out
    bool refreshing_ = false;
    std::vector<TokenCallback> tokenWaiters_;
    std::map<SubscriptionId, std::function<void()>> listeners_;
    SubscriptionId nextSubscription_ = 1;
    AliveToken alive_ = MakeAliveToken();
};

}  // namespace platform
