// Friends and friend requests between registered players.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server::protocol {

// The reply codes of a friend request.
enum class FriendAddCode {
    Sent = 0,
    NoSuchPlayer = 1,  // also for a request to oneself
    AlreadyAsked = 2,  // a request between the two is open (either way), or they are friends
};

Result<FriendAddCode> AddFriend(SqlTransaction& tx, const std::string& me, const std::string& other,
                                std::int64_t now);

// The players who asked `me`, oldest request first.
Result<std::vector<std::string>> FriendRequestNames(SqlTransaction& tx, const std::string& me);

// The friends of `me`, by name.
Result<std::vector<std::string>> FriendNames(SqlTransaction& tx, const std::string& me);

Result<bool> AreFriends(SqlTransaction& tx, const std::string& me, const std::string& other);

// Makes the two friends when `requester` asked `me`; nothing happens otherwise.
Result<Ok> AcceptFriend(SqlTransaction& tx, const std::string& me, const std::string& requester,
                        std::int64_t now);

// Drops the request of `requester` to `me`, if any.
Result<Ok> DeclineFriend(SqlTransaction& tx, const std::string& me, const std::string& requester);

}  // namespace server::protocol
