// The server's log: one line per event on standard error (or nowhere), never a token, a
// secret or a request body.  Every message is escaped into a single line.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Control characters (CR and LF among them) and backslashes as \xHH, so that no text a
// client sent can add or forge a line.
std::string EscapeLogText(std::string_view text);

class ServerLog {
public:
    explicit ServerLog(bool enabled) : enabled(enabled) {}

    void Info(std::string_view message) const { Write("info", message); }
    void Warning(std::string_view message) const { Write("warning", message); }
    void Error(std::string_view message) const { Write("error", message); }

private:
    void Write(std::string_view level, std::string_view message) const;
    bool enabled;
};

}  // namespace server
