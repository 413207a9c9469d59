// fake_games_platform: see the header.
#include "platform/fake_games_platform.h"

namespace platform {

// Each request counts itself and posts a task carrying the answer set at that moment, so changing
// a status or the code afterwards does not affect a callback already queued.
void FakeGamesPlatform::Authenticate(SignInStatusCallback callback) {
    ++authenticateCount_;
    queue_.Post([callback = std::move(callback), status = authenticateStatus_] { callback(status); });
}

void FakeGamesPlatform::ManuallyAuthenticate(SignInStatusCallback callback) {
    ++manualCount_;
    queue_.Post([callback = std::move(callback), status = manualStatus_] { callback(status); });
}

void FakeGamesPlatform::RequestServerSideAccess(bool forceRefreshToken, ServerCodeCallback callback) {
    ++codeRequestCount_;
    // Kept for inspection only; it does not influence the code returned.
    lastForceRefresh_ = forceRefreshToken;
    queue_.Post([callback = std::move(callback), code = serverCode_] { callback(code); });
}

}  // namespace platform
