// games_platform: the games-platform sign-in: automatic and interactive sign-in, server access code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class SignInStatus { Success, InternalError, Canceled };

std::string_view SignInStatusName(SignInStatus status);

using SignInStatusCallback = std::function<void(SignInStatus)>;
// Receives the server authorisation code; an empty code when none could be had.
using ServerCodeCallback = std::function<void(std::string code)>;

class GamesPlatform {
public:
    virtual ~GamesPlatform() = default;
    virtual void Authenticate(SignInStatusCallback callback) = 0;
    virtual void ManuallyAuthenticate(SignInStatusCallback callback) = 0;
    virtual void RequestServerSideAccess(bool forceRefreshToken, ServerCodeCallback callback) = 0;
};

}  // namespace platform
