// The server's log: one line per event on standard error (or nowhere), never a token, a
// secret or a request body.
#pragma once

#include <string_view>

namespace server {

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
