// Versus challenges over SQL with bound parameters.
#include "server/protocol/challenges.h"

#include "server/protocol/friends.h"

namespace server::protocol {

namespace {
// Keeps one row per challenger and target, whose accepted column holds one of these two values.
// AddChallenge writes the row only between friends, AcceptChallenge marks it, and
// SentChallengeState lets the challenger read the answer. Declining is the same delete as
// withdrawing, with the two names swapped. The statements run in the caller's transaction, and a
// failed one comes back as the error.
constexpr std::int64_t kOpen = 0;
constexpr std::int64_t kAccepted = 1;
}  // namespace

Result<bool> AddChallenge(SqlTransaction& tx, const std::string& me, const std::string& target,
                          std::int64_t now) {
    auto friends = AreFriends(tx, me, target);
    // Returns a query error and a plain false alike, so no row is written without a friendship.
    if (!friends || !*friends) return friends;
    // On a repeat the row is reopened, even an accepted one, and its new time moves it to the end
    // of the target's list.
    auto added = tx.Exec(
        "INSERT INTO challenges (challenger, target, accepted, created_at) VALUES ($1, $2, $3, $4)"
        " ON CONFLICT (challenger, target) DO UPDATE SET accepted = $3, created_at = $4",
        {me, target, kOpen, now});
    if (!added) return added.GetError();
    return true;
}

Result<std::vector<std::string>> OpenChallengerNames(SqlTransaction& tx, const std::string& me) {
    auto rows = tx.Query(
        "SELECT challenger FROM challenges WHERE target = $1 AND accepted = $2 ORDER BY created_at, "
        "challenger",
        {me, kOpen});
    if (!rows) return rows.GetError();
    std::vector<std::string> names;
    names.reserve(rows->size());
    for (const SqlRow& row : *rows) names.push_back(row.Text(0));
    return names;
}

Result<bool> AcceptChallenge(SqlTransaction& tx, const std::string& me, const std::string& challenger) {
    // Matches only a row still open, so accepting twice gives true, then false.
    auto rows = tx.Query(
        "UPDATE challenges SET accepted = $1 WHERE challenger = $2 AND target = $3 AND accepted = $4"
        " RETURNING challenger",
        {kAccepted, challenger, me, kOpen});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

Result<ChallengeState> SentChallengeState(SqlTransaction& tx, const std::string& me,
                                          const std::string& target) {
    auto rows =
        tx.Query("SELECT accepted FROM challenges WHERE challenger = $1 AND target = $2", {me, target});
    if (!rows) return rows.GetError();
    // A declined challenge also reads as None, because declining deletes the row.
    if (rows->empty()) return ChallengeState::None;
    return rows->front().Int(0) == kAccepted ? ChallengeState::Accepted : ChallengeState::Pending;
}

Result<Ok> DeclineChallenge(SqlTransaction& tx, const std::string& me, const std::string& challenger) {
    return DeleteChallenge(tx, challenger, me);
}

Result<Ok> DeleteChallenge(SqlTransaction& tx, const std::string& me, const std::string& target) {
    return tx.Exec("DELETE FROM challenges WHERE challenger = $1 AND target = $2", {me, target});
}

}  // namespace server::protocol
