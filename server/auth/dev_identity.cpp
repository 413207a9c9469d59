// The development identity provider over Storage and the token signer.
#include "server/auth/dev_identity.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace server {

namespace {

// Issues and redeems the two kinds of development credential, which are kept in different ways. A
// games-platform code is a random value whose hash sits in auth_codes until it is redeemed or
// swept, so it can be used once. A Google token carries its claims under a signature and leaves no
// row, so it can be verified repeatedly until it expires. Both end as an ExternalIdentity, the
// input of Accounts::SignIn and Accounts::Link.
constexpr std::string_view kGooglePurpose = "google";
constexpr std::size_t kCodeBytes = 16;
constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kMaxEmailLength = 254;

constexpr std::string_view kInsertCode =
    "INSERT INTO auth_codes (code_hash, player_id, display_name, expires_at) VALUES ($1, $2, $3, $4)";
// Deleting and reading in one statement makes a code single-use even under concurrent redeems.
constexpr std::string_view kTakeCode =
    "DELETE FROM auth_codes WHERE code_hash = $1 RETURNING player_id, display_name, expires_at";
constexpr std::string_view kDropExpiredCodes = "DELETE FROM auth_codes WHERE expires_at <= $1";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

Result<std::string> DevIdentity::IssuePlayGamesCode(const std::string& playerId,
                                                    const std::string& displayName, std::int64_t now) {
    if (playerId.empty() || playerId.size() > kMaxNameLength) {
        return MakeError(ErrorKind::Invalid, "playerId must hold 1 to 128 characters");
    }
    if (displayName.size() > kMaxNameLength) return MakeError(ErrorKind::Invalid, "displayName is too long");
    std::string code = RandomHex(kCodeBytes);
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        // Each issue first sweeps out codes nobody redeemed, so the table does not keep them for
        // good. The boundary matches redeeming: a code with expires_at equal to now counts as
        // expired in both places.
        if (auto dropped = tx.Exec(kDropExpiredCodes, {now}); !dropped) return dropped.GetError();
        return tx.Exec(kInsertCode,
                       {Sha256Hex(code), playerId, displayName, now + kPlayGamesCodeLifetimeSeconds});
    });
    // The plain code is handed out only after its hash has been stored; the table alone cannot
    // give it back.
    if (!done) return done.GetError();
    return code;
}

Result<std::string> DevIdentity::IssueGoogleToken(const std::string& email, const std::string& name,
                                                  std::int64_t now) {
    if (email.empty() || email.size() > kMaxEmailLength) {
        return MakeError(ErrorKind::Invalid, "email must hold 1 to 254 characters");
    }
    if (name.size() > kMaxNameLength) return MakeError(ErrorKind::Invalid, "name is too long");
    // The subject depends on the address only, so the same account always signs in as itself.
    std::string subject = Sha256Hex("google-subject:" + Lowered(email)).substr(0, 32);
    return signer.Sign(kGooglePurpose, {{"sub", subject}, {"email", email}, {"name", name}},
                       now + kGoogleTokenLifetimeSeconds);
}

Result<ExternalIdentity> DevIdentity::RedeemPlayGamesCode(SqlTransaction& tx, const std::string& code,
                                                          std::int64_t now) const {
    auto rows = tx.Query(kTakeCode, {Sha256Hex(code)});
    if (!rows) return rows.GetError();
    if (rows->empty())
        return MakeError(ErrorKind::Unauthorized, "unknown or already used authorisation code");
    const SqlRow& row = rows->front();
    // The row is already deleted at this point. Whether an expired code stays spent depends on the
    // caller: returning this error from the transaction restores the row, committing does not.
    if (row.Int(2) <= now) return MakeError(ErrorKind::Unauthorized, "authorisation code expired");
    return ExternalIdentity{"playgames", row.Text(0), row.Text(1), ""};
}

Result<ExternalIdentity> DevIdentity::RedeemPlayGamesCode(const std::string& code, std::int64_t now) {
    std::optional<Result<ExternalIdentity>> outcome;
    // The code is deleted even when it has expired, so the transaction commits in both cases.
    auto done = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        outcome = RedeemPlayGamesCode(tx, code, now);
        // Only failures other than Unauthorized abort the transaction. A refusal is kept in
        // outcome, the deletion commits, and the refusal is returned afterwards.
        if (!*outcome && outcome->GetError().kind != ErrorKind::Unauthorized) return outcome->GetError();
        return Ok{};
    });
    if (!done) return done.GetError();
    return *outcome;
}

Result<ExternalIdentity> DevIdentity::VerifyGoogleToken(const std::string& idToken, std::int64_t now) const {
    auto claims = signer.Verify(kGooglePurpose, idToken, now);
    if (!claims) return claims.GetError();
    const nlohmann::json& c = *claims;
    // Presence is tested before indexing because operator[] on a const JSON object requires the
    // key to exist.
    for (const char* key : {"sub", "email", "name"}) {
        if (!c.contains(key) || !c[key].is_string())
            return MakeError(ErrorKind::Unauthorized, "malformed identity token");
    }
    // The fields are positional, with the display name before the e-mail.
    return ExternalIdentity{"google", c["sub"].get<std::string>(), c["name"].get<std::string>(),
                            c["email"].get<std::string>()};
}

}  // namespace server
