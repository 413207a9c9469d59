// The settings of zedroad-server as a program: every option has a command-line flag, a key
// of the same name in the --config file (TOML) and an environment variable ZEDROAD_SERVER_
// followed by the name in capitals with '_' for '-'.  The flag wins over the variable, the
// variable over the file, the file over the built-in default.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/server.h"

namespace server {

// Looks an environment variable up; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

struct ParsedSettings {
    ServerOptions options;
    std::optional<int> exitCode;  // set when the program ends here (help shown, bad setting)
};

// args are the program's arguments after its name.  Help goes to out, errors to err.
ParsedSettings ParseServerSettings(const std::vector<std::string>& args, const EnvironmentLookup& environment,
                                   std::ostream& out, std::ostream& err);

// "ZEDROAD_SERVER_MAX_BODY" for "max-body".
std::string EnvironmentName(const std::string& option);

}  // namespace server
