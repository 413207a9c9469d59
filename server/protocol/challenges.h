// Versus challenges between friends: sent, listed for the challenged player, accepted,
// declined and deleted.  A challenge is kept until it is declined or deleted; accepting it
// marks it, so the challenger's poll sees the answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server::protocol {

enum class ChallengeState { None, Pending, Accepted };

// Challenges the friend `target` (again, if a challenge was already open); false and nothing
// stored when the two are not friends.
Result<bool> AddChallenge(SqlTransaction& tx, const std::string& me, const std::string& target,
                          std::int64_t now);

// The players whose challenge to `me` awaits an answer, oldest first.
Result<std::vector<std::string>> OpenChallengerNames(SqlTransaction& tx, const std::string& me);

// Accepts the open challenge of `challenger` to `me`; false when there is none.
Result<bool> AcceptChallenge(SqlTransaction& tx, const std::string& me, const std::string& challenger);

// Where the challenge `me` sent to `target` stands.
Result<ChallengeState> SentChallengeState(SqlTransaction& tx, const std::string& me,
                                          const std::string& target);

// Drops the challenge of `challenger` to `me`, if any.
Result<Ok> DeclineChallenge(SqlTransaction& tx, const std::string& me, const std::string& challenger);

// Drops the challenge `me` sent to `target`, if any.
Result<Ok> DeleteChallenge(SqlTransaction& tx, const std::string& me, const std::string& target);

}  // namespace server::protocol
