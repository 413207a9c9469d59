// games_platform: see the header.
#include "platform/games_platform.h"

namespace platform {

// Maps each sign-in status to its name as static text, so the view stays valid.
std::string_view SignInStatusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enumerators.
    return "InternalError";
}

}  // namespace platform
