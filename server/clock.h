// The server's clocks: wall-clock seconds since the Unix epoch (the time base of token and
// code expiry) and a monotonic time in seconds (rate limits and the ages of kept replies).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace server {

using SecondsClock = std::function<double()>;  // a monotonic time in seconds

inline double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace server
