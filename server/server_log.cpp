// Writes log lines to standard error, one whole line at a time from any thread.
#include "server/server_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

void ServerLog::Write(std::string_view level, std::string_view message) const {
    if (!enabled) return;
    static std::mutex mutex;
    std::string line = "zedroad-server ";
    line.append(level).append(": ").append(message).append("\n");
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace server
