// The account service over Storage.
#include "server/auth/accounts.h"

#include <optional>

namespace server {

namespace {

// Turns outside identities, anonymous sign-ups and stored refresh tokens into sessions, and bearer
// ID tokens into claims. Sign-up, sign-in, linking and refresh share one shape: a storage
// transaction reads or writes the rows, its lambda hands results out through captured locals, and
// once it has succeeded IssueSession signs an ID token from them. Signing after the transaction
// means that a failed one yields no token. Authenticate stays off Storage and works from the
// token's signature and an in-memory cache. New accounts made by SignUpAnonymous and SignIn draw
// on one rate limiter, keyed by client address.
constexpr std::size_t kUidBytes = 16;
constexpr std::size_t kRefreshTokenBytes = 32;
// The first try plus one retry after a conflict, which is what SignIn needs to find the winner of
// a race.
constexpr int kSignInAttempts = 2;
constexpr std::size_t kVerifiedTokensPerShard = 4096;

// ---- SQL shared by both backends

constexpr std::string_view kInsertUser =
    "INSERT INTO users (uid, anonymous, display_name, email, created_at) VALUES ($1, $2, $3, $4, $5)";
constexpr std::string_view kSelectUser =
    "SELECT uid, anonymous, display_name, email FROM users WHERE uid = $1";
constexpr std::string_view kUpdateUser =
    "UPDATE users SET anonymous = $2, display_name = $3, email = $4 WHERE uid = $1";
constexpr std::string_view kInsertRefresh =
    "INSERT INTO refresh_tokens (token_hash, uid, created_at) VALUES ($1, $2, $3)";
constexpr std::string_view kSelectRefresh = "SELECT uid FROM refresh_tokens WHERE token_hash = $1";
constexpr std::string_view kSelectIdentity =
    "SELECT uid FROM identities WHERE provider = $1 AND subject = $2";
constexpr std::string_view kInsertIdentity =
    "INSERT INTO identities (provider, subject, uid) VALUES ($1, $2, $3)";

// The values follow the column order of kInsertUser. The flag is stored as the integer 1 or 0, and
// SelectUser reads it back with != 0.
Result<Ok> InsertUser(SqlTransaction& tx, const UserInfo& user, std::int64_t now) {
    return tx.Exec(kInsertUser,
                   {user.uid, std::int64_t{user.isAnonymous ? 1 : 0}, user.displayName, user.email, now});
}

// The user, or ErrorKind::NotFound.
Result<UserInfo> SelectUser(SqlTransaction& tx, const std::string& uid) {
    auto rows = tx.Query(kSelectUser, {uid});
    if (!rows) return rows.GetError();
    if (rows->empty()) return MakeError(ErrorKind::NotFound, "no such user");
    const SqlRow& row = rows->front();
    // The column numbers follow the SELECT list of kSelectUser, so a change to that list must be
    // made here too.
    return UserInfo{row.Text(0), row.Int(1) != 0, row.Text(2), row.Text(3)};
}

// The uid bound to the identity, or "" when none.
Result<std::string> SelectIdentityOwner(SqlTransaction& tx, const ExternalIdentity& identity) {
    auto rows = tx.Query(kSelectIdentity, {identity.provider, identity.subject});
    if (!rows) return rows.GetError();
    return rows->empty() ? std::string() : rows->front().Text(0);
}

// Writes only the hash and returns the plain token, which cannot be recovered from the row later.
// It runs in the caller's transaction, so the token is stored together with the user or identity
// changes made there, or not at all.
Result<std::string> StoreNewRefreshToken(SqlTransaction& tx, const std::string& uid, std::int64_t now) {
    std::string token = RandomHex(kRefreshTokenBytes);
    if (auto stored = tx.Exec(kInsertRefresh, {Sha256Hex(token), uid, now}); !stored)
        return stored.GetError();
    return token;
}

// An identity's name and e-mail replace the profile's; empty ones leave it as it was.
UserInfo WithIdentity(UserInfo user, const ExternalIdentity& identity) {
    // Holds even for an identity with no name and no e-mail: being bound to an identity is what
    // ends anonymity.
    user.isAnonymous = false;
    if (!identity.displayName.empty()) user.displayName = identity.displayName;
    if (!identity.email.empty()) user.email = identity.email;
    return user;
}

}  // namespace

// ---- sessions

Result<Session> Accounts::IssueSession(const UserInfo& user, std::string refreshToken, std::int64_t now) {
    Session session;
    session.user = user;
    // The anonymous flag is fixed in the signed claims. After Link, an ID token issued earlier
    // still says anonymous until it expires; the session returned by Link carries the new value.
    session.idToken = IssueIdToken(signer, user.uid, user.isAnonymous, now);
    session.refreshToken = std::move(refreshToken);
    return session;
}

// The limiter is separate from the storage transaction, so a retried transaction must not ask it
// twice for the same request.
Result<Ok> Accounts::AllowNewAccount(const std::string& clientAddress) {
    if (!newAccounts.Allow(clientAddress))
        return MakeError(ErrorKind::TooMany, "too many new accounts from this address; try again later");
    return Ok{};
}

// The address is checked before a transaction opens, so a refused sign-up does no storage work.
// The user row and its refresh token are then written together: if storing the token fails, the
// user is not kept either.
Result<Session> Accounts::SignUpAnonymous(std::int64_t now, const std::string& clientAddress) {
    if (auto allowed = AllowNewAccount(clientAddress); !allowed) return allowed.GetError();
    UserInfo user{RandomHex(kUidBytes), true, "", ""};
    std::string refreshToken;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        if (auto inserted = InsertUser(tx, user, now); !inserted) return inserted.GetError();
        auto token = StoreNewRefreshToken(tx, user.uid, now);
        if (!token) return token.GetError();
        refreshToken = *token;
        return Ok{};
    });
    if (!done) return done.GetError();
    return IssueSession(user, refreshToken, now);
}

// Looks up the identity's owner and either loads that user or creates one and binds it, then
// stores a fresh refresh token in the same transaction. Each sign-in adds a token row and leaves
// the earlier ones valid, so several devices can stay signed in.
Result<Session> Accounts::SignIn(const ExternalIdentity& identity, std::int64_t now,
                                 const std::string& clientAddress) {
    bool counted = false;  // a retry does not count the address again
    UserInfo user;
    std::string refreshToken;
    Result<Ok> done = Ok{};
    // Two first sign-ins of one identity may race: the loser's insert conflicts, and the
    // second attempt finds the winner's user.
    for (int attempt = 0; attempt < kSignInAttempts; ++attempt) {
        done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
            auto owner = SelectIdentityOwner(tx, identity);
            if (!owner) return owner.GetError();
            // A known identity signs in with the profile as stored. A new name or e-mail in the
            // identity is not copied here; that happens on the first sign-in and in Link.
            if (!owner->empty()) {
                auto found = SelectUser(tx, *owner);
                if (!found) return found.GetError();
                user = *found;
            } else {
                // Only the branch that creates a user asks the limiter, so returning users are not
                // limited. A refusal is TooMany rather than Conflict, so it also ends the retry
                // loop.
                if (!counted) {
                    if (auto allowed = AllowNewAccount(clientAddress); !allowed) return allowed.GetError();
                    counted = true;
                }
                user = WithIdentity(UserInfo{RandomHex(kUidBytes), false, "", ""}, identity);
                // The user and its identity are inserted in one transaction, so when the identity
                // insert loses a race, the new user row is rolled back with it and no unbound user
                // remains.
                if (auto inserted = InsertUser(tx, user, now); !inserted) return inserted.GetError();
                if (auto bound = tx.Exec(kInsertIdentity, {identity.provider, identity.subject, user.uid});
                    !bound) {
                    return bound.GetError();
                }
            }
            auto token = StoreNewRefreshToken(tx, user.uid, now);
            if (!token) return token.GetError();
            refreshToken = *token;
            return Ok{};
        });
        // Only a conflict leads to another attempt, which overwrites user and refreshToken. If
        // attempt 0 conflicts and attempt 1 finds the owner, the uid generated first is simply
        // dropped; a second conflict ends the loop and is returned below.
        if (done || done.GetError().kind != ErrorKind::Conflict) break;
    }
    if (!done) return done.GetError();
    return IssueSession(user, refreshToken, now);
}

// Wraps a ready identity as a source that ignores the transaction, so both overloads share one
// path. Capturing by reference works because the source is used only during this call.
Result<Session> Accounts::Link(const std::string& uid, const ExternalIdentity& identity, std::int64_t now) {
    return Link(uid,
                IdentitySource([&identity](SqlTransaction&) -> Result<ExternalIdentity> { return identity; }),
                now);
}

// Checks the user, resolves the identity, checks its owner, then binds it and updates the profile,
// all in one transaction. An error at any step leaves the whole transaction undone, including what
// the source did through tx.
Result<Session> Accounts::Link(const std::string& uid, const IdentitySource& source, std::int64_t now) {
    UserInfo user;
    std::string refreshToken;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto found = SelectUser(tx, uid);
        // A uid without a row is reported as Unauthorized instead of NotFound; other storage
        // errors pass through unchanged.
        if (!found) {
            if (found.GetError().kind == ErrorKind::NotFound)
                return MakeError(ErrorKind::Unauthorized, "unknown user");
            return found.GetError();
        }
        auto resolved = source(tx);
        if (!resolved) return resolved.GetError();
        const ExternalIdentity& identity = *resolved;
        auto owner = SelectIdentityOwner(tx, identity);
        if (!owner) return owner.GetError();
        if (!owner->empty() && *owner != uid) {
            return MakeError(ErrorKind::Conflict, "this identity is already linked to another account");
        }
        // Linking an identity again to the user who already owns it skips the insert, which would
        // be a duplicate, but still refreshes the profile and issues a new session.
        if (owner->empty()) {
            if (auto bound = tx.Exec(kInsertIdentity, {identity.provider, identity.subject, uid}); !bound) {
                return bound.GetError();
            }
        }
        user = WithIdentity(*found, identity);
        if (auto updated = tx.Exec(kUpdateUser, {uid, std::int64_t{0}, user.displayName, user.email});
            !updated) {
            return updated.GetError();
        }
        auto token = StoreNewRefreshToken(tx, uid, now);
        if (!token) return token.GetError();
        refreshToken = *token;
        return Ok{};
    });
    if (!done) {
        // A concurrent link of the same identity to another user.
        if (done.GetError().kind == ErrorKind::Conflict) {
            return MakeError(ErrorKind::Conflict, "this identity is already linked to another account");
        }
        return done.GetError();
    }
    return IssueSession(user, refreshToken, now);
}

// Hashes the presented token to find its row, since the plain text is not stored. No new refresh
// token is written: the session returns the same one with a new ID token built from the user's
// current row.
Result<Session> Accounts::Refresh(std::string_view refreshToken, std::int64_t now) {
    UserInfo user;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto rows = tx.Query(kSelectRefresh, {Sha256Hex(refreshToken)});
        if (!rows) return rows.GetError();
        if (rows->empty()) return MakeError(ErrorKind::Unauthorized, "unknown refresh token");
        auto found = SelectUser(tx, rows->front().Text(0));
        if (!found) return MakeError(ErrorKind::Unauthorized, "unknown refresh token");
        user = *found;
        return Ok{};
    });
    if (!done) return done.GetError();
    return IssueSession(user, std::string(refreshToken), now);
}

// ---- profile and bearer tokens

Result<UserInfo> Accounts::FindUser(const std::string& uid) {
    UserInfo user;
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        auto found = SelectUser(tx, uid);
        if (!found) return found.GetError();
        user = *found;
        return Ok{};
    });
    if (!done) return done.GetError();
    return user;
}

// Works in two steps: look for the token among those already verified, then check the signature
// and remember the claims if it passes. Rejected tokens are not remembered, so they cannot fill
// the cache.
Result<IdClaims> Accounts::Authenticate(std::string_view idToken, std::int64_t now) const {
    std::string token(idToken);
    auto known = verified.WithShardOf(token, [&](auto& map) -> std::optional<IdClaims> {
        auto found = map.find(token);
        if (found == map.end()) return std::nullopt;
        return found->second;
    });
    if (known) {
        // A cached entry can outlive its token, so the expiry is compared on each hit. A token
        // issued at 1000 expires at 4600: it passes at 4599 and is refused at 4600, the same
        // boundary as in TokenSigner::Verify.
        if (known->expiresAt <= now) return MakeError(ErrorKind::Unauthorized, "token expired");
        return *known;
    }
    auto claims = VerifyIdToken(signer, idToken, now);
    if (claims) {
        verified.WithShardOf(token, [&](auto& map) {
            // A full shard is emptied as a whole, which bounds memory without tracking age. Tokens
            // dropped this way stay valid and just have their signature checked again on next use.
            if (map.size() >= kVerifiedTokensPerShard) map.clear();  // the oldest are mostly expired
            map.emplace(token, *claims);
        });
    }
    return claims;
}

}  // namespace server
