// A token bucket per client address: each address may send `ratePerSecond` requests a
// second on average and bursts of twice that (or of `burst`).  A rate of 0 lets everything
// through.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/clock.h"

namespace server::protocol {

class RateLimiter {
public:
    explicit RateLimiter(double ratePerSecond, SecondsClock clock = MonotonicSeconds);
    RateLimiter(double ratePerSecond, double burst, SecondsClock clock = MonotonicSeconds);

    // Takes one token from the address's bucket; false when it is empty (answer 429).
    bool Allow(const std::string& address);

private:
    struct Bucket {
        double tokens = 0;
        double updatedAt = 0;
    };

    // Drops the buckets that have refilled completely, which are the same as new ones.
    void DropFullBuckets(double now);

    double rate;
    double burst;
    SecondsClock clock;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    double lastSweep = 0;
};

}  // namespace server::protocol
