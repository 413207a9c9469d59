// credentials_file: the remembered sign-in (user and refresh token) in a file only the user may read.
#pragma once

#include <optional>
#include <string>

#include "platform/auth_service.h"

namespace platform {

struct RememberedSignIn {
    User user;
    std::string refreshToken;
};

// $XDG_STATE_HOME/zedroad/credentials.json, else ~/.local/state/zedroad/credentials.json.
std::string DefaultCredentialsPath();

// Nothing when the file is missing, unreadable or not a complete record.
std::optional<RememberedSignIn> LoadCredentials(const std::string& path);

// What a launch finds in the credentials file.
struct CredentialsFound {
    std::optional<RememberedSignIn> signIn;
    bool damaged = false;  // present but not a usable record (garbage, truncated, empty, a folder...)
};
CredentialsFound FindCredentials(const std::string& path);

// Mode 0600, parent directories created 0700.
std::optional<Error> SaveCredentials(const std::string& path, const RememberedSignIn& signIn);

std::optional<Error> ForgetCredentials(const std::string& path);

}  // namespace platform
