// Tests of the fake games platform.
#include "platform/fake_games_platform.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that the fake games platform answers both kinds of sign-in and the server code request
// from preset values, and only once the queue is drained. All three requests are issued before the
// single Drain, so the order of the statuses also shows that call order is kept.
TEST(FakeGamesPlatformTest, AnswersChosenStatusesAndCodeOnDrain) {
    engine::MainThreadQueue queue;
    FakeGamesPlatform games(queue);
    // The two statuses differ so that mixing up automatic and manual sign-in would show in the
    // vector.
    games.SetAuthenticateStatus(SignInStatus::Canceled);
    games.SetManualStatus(SignInStatus::Success);
    games.SetServerCode("code-42");

    std::vector<SignInStatus> statuses;
    std::string code;
    games.Authenticate([&](SignInStatus s) { statuses.push_back(s); });
    games.ManuallyAuthenticate([&](SignInStatus s) { statuses.push_back(s); });
    games.RequestServerSideAccess(false, [&](std::string c) { code = c; });
    EXPECT_TRUE(statuses.empty());
    queue.Drain();

    EXPECT_EQ(statuses, (std::vector<SignInStatus>{SignInStatus::Canceled, SignInStatus::Success}));
    EXPECT_EQ(code, "code-42");
    EXPECT_FALSE(games.LastForceRefresh());
    EXPECT_EQ(games.AuthenticateCount() + games.ManualCount() + games.CodeRequestCount(), 3);
    EXPECT_EQ(SignInStatusName(SignInStatus::Canceled), "Canceled");
}

}  // namespace
}  // namespace platform
