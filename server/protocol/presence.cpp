// Presence kept in the players table's last_seen column.
#include "server/protocol/presence.h"

namespace server::protocol {

Result<bool> TouchOwnName(SqlTransaction& tx, const std::string& uid, const std::string& name,
                          std::int64_t now) {
    auto rows = tx.Query("UPDATE players SET last_seen = $1 WHERE uid = $2 AND name = $3 RETURNING name",
                         {now, uid, name});
    if (!rows) return rows.GetError();
    return !rows->empty();
}

Result<bool> IsActive(SqlTransaction& tx, const std::string& name, std::int64_t now) {
    auto rows = tx.Query("SELECT last_seen FROM players WHERE name = $1", {name});
    if (!rows) return rows.GetError();
    return !rows->empty() && now - rows->front().Int(0) <= kActiveWindowSeconds;
}

}  // namespace server::protocol
