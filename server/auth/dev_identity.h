// The development identity provider: a stand-in for the games platform and Google sign-in.
// It issues single-use games-platform authorisation codes (valid 5 minutes, stored hashed)
// and signed Google identity tokens (valid 1 hour), and turns either back into the
// ExternalIdentity it stands for.  Redeeming works whether or not issuing is switched on.
#pragma once

#include <cstdint>
#include <string>

#include "server/auth/accounts.h"
#include "server/auth/tokens.h"
#include "server/result.h"
#include "server/storage/storage.h"

namespace server {

inline constexpr std::int64_t kPlayGamesCodeLifetimeSeconds = 300;
inline constexpr std::int64_t kGoogleTokenLifetimeSeconds = 3600;

class DevIdentity {
public:
    DevIdentity(Storage& storage, const TokenSigner& signer) : storage(storage), signer(signer) {}

    Result<std::string> IssuePlayGamesCode(const std::string& playerId, const std::string& displayName,
                                           std::int64_t now);
    Result<std::string> IssueGoogleToken(const std::string& email, const std::string& name, std::int64_t now);

    // The games-platform player of an unused, unexpired code; the code is spent either way.
    Result<ExternalIdentity> RedeemPlayGamesCode(const std::string& code, std::int64_t now);
    // The same within tx: the code is spent only if tx commits, so a refused link keeps it.
    Result<ExternalIdentity> RedeemPlayGamesCode(SqlTransaction& tx, const std::string& code,
                                                 std::int64_t now) const;
    Result<ExternalIdentity> VerifyGoogleToken(const std::string& idToken, std::int64_t now) const;

private:
    Storage& storage;
    const TokenSigner& signer;
};

}  // namespace server
