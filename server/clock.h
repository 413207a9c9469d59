// Wall-clock seconds since the Unix epoch, the time base of token and code expiry.
#pragma once

#include <chrono>
#include <cstdint>

namespace server {

inline std::int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace server
