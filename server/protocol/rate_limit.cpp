// Token buckets per client address.
#include "server/protocol/rate_limit.h"

#include <algorithm>

namespace server::protocol {

namespace {
constexpr double kBurstFactor = 2.0;
constexpr double kSweepIntervalSeconds = 60.0;
}  // namespace

RateLimiter::RateLimiter(double ratePerSecond, SecondsClock clock)
    : RateLimiter(ratePerSecond, std::max(0.0, ratePerSecond) * kBurstFactor, std::move(clock)) {}

RateLimiter::RateLimiter(double ratePerSecond, double burst, SecondsClock clock)
    : rate(std::max(0.0, ratePerSecond)), burst(std::max(1.0, burst)), clock(std::move(clock)) {
    // The parameter of the same name has been moved from, so this-> picks the member.
    lastSweep = this->clock();
}

bool RateLimiter::Allow(const std::string& address) {
    if (rate <= 0) return true;
    double now = clock();
    std::lock_guard lock(mutex);
    // Sweeping before the lookup keeps the bucket referenced below from being erased.
    if (now - lastSweep >= kSweepIntervalSeconds) DropFullBuckets(now);
    auto [it, added] = buckets.try_emplace(address, Bucket{burst, now});
    Bucket& bucket = it->second;
    // At 50 a second with a burst of 100, 10 tokens left half a second ago are now 35.
    bucket.tokens = std::min(burst, bucket.tokens + (now - bucket.updatedAt) * rate);
    bucket.updatedAt = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::DropFullBuckets(double now) {
    std::erase_if(buckets, [&](const auto& entry) {
        return entry.second.tokens + (now - entry.second.updatedAt) * rate >= burst;
    });
    lastSweep = now;
}

}  // namespace server::protocol
