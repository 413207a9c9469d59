// The account service: anonymous sign-up, sign-in and linking with an outside identity
// (games platform, Google), refresh of ID tokens, and the user's profile.  Accounts live in
// Storage; a refresh token is stored only as its SHA-256 hash.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/auth/tokens.h"
#include "server/protocol/rate_limit.h"
#include "server/result.h"
#include "server/sharded_map.h"
#include "server/storage/storage.h"

namespace server {

// An identity an outside provider vouched for: (provider, subject) names it for good.
struct ExternalIdentity {
    std::string provider;  // "playgames" or "google"
    std::string subject;
    std::string displayName;
    std::string email;
};

// Finds the identity within the transaction that uses it, so what it spends (a one-time code)
// is spent only when that transaction commits.
using IdentitySource = std::function<Result<ExternalIdentity>(SqlTransaction&)>;

struct UserInfo {
    std::string uid;
    bool isAnonymous = true;
    std::string displayName;
    std::string email;
};

struct Session {
    UserInfo user;
    std::string idToken;
    std::string refreshToken;
    std::int64_t expiresIn = kIdTokenLifetimeSeconds;
};

// A client address may make `accountsPerHour` new accounts an hour, in bursts of as many (0:
// no limit); more are refused with ErrorKind::TooMany and change nothing.
class Accounts {
public:
    Accounts(Storage& storage, const TokenSigner& signer, double accountsPerHour = 0)
        : storage(storage), signer(signer), newAccounts(accountsPerHour / kSecondsPerHour, accountsPerHour) {}

    Result<Session> SignUpAnonymous(std::int64_t now, const std::string& clientAddress);

    // The user bound to the identity, or a new non-anonymous user bound to it (which counts
    // as a new account of the client address).
    Result<Session> SignIn(const ExternalIdentity& identity, std::int64_t now,
                           const std::string& clientAddress);

    // Binds the identity to uid, which becomes non-anonymous and takes the identity's name and
    // e-mail.  ErrorKind::Conflict when the identity belongs to another user.
    Result<Session> Link(const std::string& uid, const ExternalIdentity& identity, std::int64_t now);
    // The same with the identity found in the link's transaction: a refused link (Conflict,
    // unknown user) rolls back what finding it spent.
    Result<Session> Link(const std::string& uid, const IdentitySource& identity, std::int64_t now);

    // A new ID token for the holder of refreshToken; the refresh token stays valid.
    Result<Session> Refresh(std::string_view refreshToken, std::int64_t now);

    Result<UserInfo> FindUser(const std::string& uid);

    // The claims of a valid, unexpired ID token.  The tokens verified lately are remembered,
    // so a client's next requests skip the signature check (the expiry is checked each time).
    Result<IdClaims> Authenticate(std::string_view idToken, std::int64_t now) const;

private:
    static constexpr double kSecondsPerHour = 3600;

    Result<Session> IssueSession(const UserInfo& user, std::string refreshToken, std::int64_t now);
    Result<Ok> AllowNewAccount(const std::string& clientAddress);

    Storage& storage;
    const TokenSigner& signer;
    protocol::RateLimiter newAccounts;
    mutable ShardedMap<IdClaims> verified;  // token -> its claims
};

}  // namespace server
