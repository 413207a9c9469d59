// Writes log lines to standard error, one whole line at a time from any thread.
#include "server/server_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

std::string EscapeLogText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20,
        // escaping all UTF-8 text.
        auto byte = static_cast<unsigned char>(c);
        // A line feed becomes \x0a; escaping the backslash too keeps that distinct from the same
        // four characters sent as text.
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xf];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void ServerLog::Write(std::string_view level, std::string_view message) const {
    if (!enabled) return;
    // Static, so all ServerLog objects share it.
    static std::mutex mutex;
    std::string line = "zedroad-server ";
    line.append(level).append(": ").append(EscapeLogText(message)).append("\n");
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace server
