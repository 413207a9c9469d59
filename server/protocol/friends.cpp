// Friends and friend requests over SQL with bound parameters.
#include "server/protocol/friends.h"

#include "server/protocol/players.h"

namespace server::protocol {

namespace {

// Stores a request as one row from sender to receiver, and a friendship as two rows, one for each
// direction. AddFriend leaves a request after its checks, AcceptFriend turns it into the two
// friendship rows, and DeclineFriend deletes it. The name lists share one helper that passes a
// query error on or copies the first column in the order the SQL gave. Everything runs in the
// caller's transaction.
Result<std::vector<std::string>> FirstColumn(const Result<SqlRows>& rows) {
    if (!rows) return rows.GetError();
    std::vector<std::string> names;
    names.reserve(rows->size());
    for (const SqlRow& row : *rows) names.push_back(row.Text(0));
    return names;
}

Result<bool> HasRequest(SqlTransaction& tx, const std::string& sender, const std::string& receiver) {
    auto rows =
        tx.Query("SELECT 1 FROM friend_requests WHERE sender = $1 AND receiver = $2", {sender, receiver});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

}  // namespace

Result<FriendAddCode> AddFriend(SqlTransaction& tx, const std::string& me, const std::string& other,
                                std::int64_t now) {
    if (other == me) return FriendAddCode::NoSuchPlayer;
    auto exists = PlayerExists(tx, other);
    if (!exists) return exists.GetError();
    if (!*exists) return FriendAddCode::NoSuchPlayer;
    // The braced list is built first, so all three queries run before the first answer is looked
    // at. A friendship found there returns AlreadyAsked even if a later query failed.
    for (auto check : {AreFriends(tx, me, other), HasRequest(tx, me, other), HasRequest(tx, other, me)}) {
        if (!check) return check.GetError();
        if (*check) return FriendAddCode::AlreadyAsked;
    }
    // If the row is already there, it keeps its first created_at and the answer is still Sent.
    auto sent = tx.Exec(
        "INSERT INTO friend_requests (sender, receiver, created_at) VALUES ($1, $2, $3)"
        " ON CONFLICT (sender, receiver) DO NOTHING",
        {me, other, now});
    if (!sent) return sent.GetError();
    return FriendAddCode::Sent;
}

Result<std::vector<std::string>> FriendRequestNames(SqlTransaction& tx, const std::string& me) {
    return FirstColumn(
        tx.Query("SELECT sender FROM friend_requests WHERE receiver = $1 ORDER BY created_at, sender", {me}));
}

Result<std::vector<std::string>> FriendNames(SqlTransaction& tx, const std::string& me) {
    return FirstColumn(
        tx.Query("SELECT friend_name FROM friends WHERE player_name = $1 ORDER BY friend_name", {me}));
}

// Looks up one direction only, which is enough because AcceptFriend writes both rows.
Result<bool> AreFriends(SqlTransaction& tx, const std::string& me, const std::string& other) {
    auto rows = tx.Query("SELECT 1 FROM friends WHERE player_name = $1 AND friend_name = $2", {me, other});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

Result<Ok> AcceptFriend(SqlTransaction& tx, const std::string& me, const std::string& requester,
                        std::int64_t now) {
    // Only a request from requester to me counts; without this check a player could make a
    // friendship nobody asked for.
    auto asked = HasRequest(tx, requester, me);
    if (!asked) return asked.GetError();
    if (!*asked) return Ok{};
    // Requests crossing each other are both settled by the friendship.
    for (const auto& [a, b] : {std::pair{me, requester}, std::pair{requester, me}}) {
        // The first round deletes the request requester sent and adds the row for me; the second
        // does the same with the names swapped. An error in between leaves one direction written,
        // so the caller must not commit after it.
        if (auto dropped = DeclineFriend(tx, a, b); !dropped) return dropped;
        auto added = tx.Exec(
            "INSERT INTO friends (player_name, friend_name, created_at) VALUES ($1, $2, $3)"
            " ON CONFLICT (player_name, friend_name) DO NOTHING",
            {a, b, now});
        if (!added) return added;
    }
    return Ok{};
}

Result<Ok> DeclineFriend(SqlTransaction& tx, const std::string& me, const std::string& requester) {
    return tx.Exec("DELETE FROM friend_requests WHERE sender = $1 AND receiver = $2", {requester, me});
}

}  // namespace server::protocol
