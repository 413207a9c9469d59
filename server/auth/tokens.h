// Signed compact tokens and the random values of the account service.
// A token is base64url(JSON claims) "." base64url(HMAC-SHA256(key, first part)); the key is
// derived from the server secret and the token's purpose, so a token made for one purpose
// (an ID token, a development Google identity token) is never accepted for another.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "server/result.h"

namespace server {

inline constexpr std::int64_t kIdTokenLifetimeSeconds = 3600;

// Hex text of `bytes` random bytes from OpenSSL's generator.
std::string RandomHex(std::size_t bytes);

// Lower-case hex SHA-256 of text.
std::string Sha256Hex(std::string_view text);

class TokenSigner {
public:
    explicit TokenSigner(std::string_view secret);

    // Signs claims for purpose; `claims` gets "use" (the purpose) and "exp" (expiresAt).
    std::string Sign(std::string_view purpose, nlohmann::json claims, std::int64_t expiresAt) const;

    // The claims of a token made by Sign for the same purpose and not expired at `now`;
    // ErrorKind::Unauthorized otherwise.
    Result<nlohmann::json> Verify(std::string_view purpose, std::string_view token, std::int64_t now) const;

private:
    std::string secret;
};

// What an ID token says about its bearer.
struct IdClaims {
    std::string uid;
    bool anonymous = false;
    std::int64_t expiresAt = 0;
};

// An ID token for uid valid for kIdTokenLifetimeSeconds from `now`.
std::string IssueIdToken(const TokenSigner& signer, const std::string& uid, bool anonymous, std::int64_t now);

Result<IdClaims> VerifyIdToken(const TokenSigner& signer, std::string_view token, std::int64_t now);

}  // namespace server
