// Who is online: a player counts as active for a while after any authenticated request that
// named them as its sender.
#pragma once

#include <cstdint>
#include <string>

#include "server/result.h"
#include "server/storage/storage.h"

namespace server::protocol {

inline constexpr std::int64_t kActiveWindowSeconds = 15;

// Marks the player `name` as seen at `now` when it is the name the account uid registered;
// false (and nothing changed) when it is not.
Result<bool> TouchOwnName(SqlTransaction& tx, const std::string& uid, const std::string& name,
                          std::int64_t now);

// True when the player was seen at most kActiveWindowSeconds before `now`; false for an
// unknown name.
Result<bool> IsActive(SqlTransaction& tx, const std::string& name, std::int64_t now);

}  // namespace server::protocol
