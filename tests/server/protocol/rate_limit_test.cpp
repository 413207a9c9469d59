// Token buckets per client address, on a clock the test moves.
#include "server/protocol/rate_limit.h"

#include <gtest/gtest.h>

namespace server::protocol {
namespace {

class RateLimiterTest : public ::testing::Test {
protected:
    double now = 1000;
    SecondsClock clock = [this] { return now; };

    // How many of `count` requests from address pass at the current time.
    static int Passed(RateLimiter& limiter, const std::string& address, int count) {
        int passed = 0;
        for (int i = 0; i < count; ++i) passed += limiter.Allow(address) ? 1 : 0;
        return passed;
    }
};

TEST_F(RateLimiterTest, BurstOfTwiceTheRateThenRefillAtTheRate) {
    RateLimiter limiter(50, clock);
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 150), 100);
    now += 0.5;
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 100), 25);
    now += 100;  // refills only up to the burst
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 300), 100);
}

TEST_F(RateLimiterTest, AddressesHaveTheirOwnBuckets) {
    RateLimiter limiter(1, clock);
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 5), 2);
    EXPECT_EQ(Passed(limiter, "10.0.0.2", 5), 2);
    now += 120;  // the idle buckets are swept and come back full
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 5), 2);
}

TEST_F(RateLimiterTest, ZeroRateLetsEverythingThrough) {
    RateLimiter limiter(0, clock);
    EXPECT_EQ(Passed(limiter, "10.0.0.1", 10000), 10000);
}

}  // namespace
}  // namespace server::protocol
