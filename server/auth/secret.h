// The server's signing secret: read from a file or the environment, or generated once and
// kept in a file only its owner can read.  The secret is never logged.
#pragma once

#include <string>

#include "server/result.h"

namespace server {

inline constexpr const char* kSecretEnvironmentVariable = "ZEDROAD_SERVER_SECRET";

struct SecretSource {
    std::string secretFile;  // explicit file; created (mode 0600) with a new secret when absent
    std::string sqlitePath;  // for the default "<db>.secret" beside a SQLite database
};

struct LoadedSecret {
    std::string secret;
    bool ephemeral = false;  // generated for this process only (tokens end with it)
    std::string origin;      // where it came from, for the log: a path or "environment"
};

// Order: the explicit file, then ZEDROAD_SERVER_SECRET, then "<sqlitePath>.secret", then a
// secret for this process only.
Result<LoadedSecret> LoadSecret(const SecretSource& source);

// Reads the secret in path, or creates the file (mode 0600, never overwriting) with a new one.
Result<std::string> ReadOrCreateSecretFile(const std::string& path);

}  // namespace server
