// fake_games_platform: GamesPlatform answering the statuses and server code a test chooses.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/games_platform.h"

namespace platform {

// Lets a test script the answers to automatic sign-in, interactive sign-in and server code
// requests, and count how often each was asked for. The setters affect requests made afterwards,
// and the counters rise at the call, before the callback runs.
class FakeGamesPlatform : public GamesPlatform {
public:
    explicit FakeGamesPlatform(engine::MainThreadQueue& queue) : queue_(queue) {}

    void SetAuthenticateStatus(SignInStatus status) { authenticateStatus_ = status; }
    void SetManualStatus(SignInStatus status) { manualStatus_ = status; }
    // An empty string plays the case in which no code could be had.
    void SetServerCode(std::string code) { serverCode_ = std::move(code); }

    int AuthenticateCount() const { return authenticateCount_; }
    int ManualCount() const { return manualCount_; }
    int CodeRequestCount() const { return codeRequestCount_; }
    // Also false before the first code request; CodeRequestCount tells the two cases apart.
    bool LastForceRefresh() const { return lastForceRefresh_; }

    void Authenticate(SignInStatusCallback callback) override;
    void ManuallyAuthenticate(SignInStatusCallback callback) override;
    void RequestServerSideAccess(bool forceRefreshToken, ServerCodeCallback callback) override;

private:
    engine::MainThreadQueue& queue_;
    SignInStatus authenticateStatus_ = SignInStatus::Success;
    // Separate from the automatic status, so a test can fail the first and let the second succeed.
    SignInStatus manualStatus_ = SignInStatus::Success;
    std::string serverCode_ = "fake-server-code";
    int authenticateCount_ = 0;
    int manualCount_ = 0;
    int codeRequestCount_ = 0;
    bool lastForceRefresh_ = false;
};

}  // namespace platform
