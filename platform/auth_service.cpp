// auth_service: see the header.
#include "platform/auth_service.h"

namespace platform {

// Builds credentials by tagging the moved-in secret with its provider, which tells a
// games-platform code from an identity token.
Credential PlayGamesCredential(std::string serverAuthCode) {
    return Credential{CredentialProvider::PlayGames, std::move(serverAuthCode)};
}

Credential GoogleCredential(std::string idToken) {
    return Credential{CredentialProvider::Google, std::move(idToken)};
}

}  // namespace platform
