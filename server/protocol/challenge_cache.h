// The open challenges each player was last shown, kept in memory between the writes that can
// change them, so a player polling for challenges costs no query while nobody challenges them.
//
// A write through this process that can change a player's open challenges drops that player's
// kept reply at once (after its commit, before it is answered). Writes through another process
// sharing the database are not seen here: a kept reply is served for at most kMaxAgeSeconds, so
// they show within that time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/clock.h"
#include "server/metrics.h"
#include "server/result.h"
#include "server/sharded_map.h"

namespace server::protocol {

class ChallengeCache {
public:
    static constexpr double kMaxAgeSeconds = 1.0;
    // Kept replies per shard before the shard is emptied: old replies are never served anyway,
    // and the players polling now come back within a second.
    static constexpr std::size_t kMostPerShard = 4096;

    using Load = std::function<Result<std::string>()>;

    explicit ChallengeCache(SecondsClock clock = MonotonicSeconds);

    // The reply for `player`: the kept one while it is fresh, else load(), kept.
    Result<std::string> Text(const std::string& player, const Load& load);

    // The kept reply for `player` while it is fresh (a hit), else nullopt and nothing counted:
    // Text loads it then.  Holds only the player's shard lock, never across a load.
    std::optional<std::string> FreshText(const std::string& player);

    // A committed write changed the open challenges of `player`.
    void Changed(const std::string& player);

    // Replies served from memory, and those loaded.
    const ShardedCounter& Hits() const { return hits; }
    const ShardedCounter& Misses() const { return misses; }

private:
    struct Reply {
        std::string text;
        double madeAt = 0;
    };

    // The kept reply while it is fresh at `now`, counted as a hit.
    std::optional<std::string> Kept(const std::string& player, double now);

    SecondsClock clock;
    ShardedMap<Reply> replies;
    // Counts the drops, of any player's reply; a reply loaded across one is not kept, it may
    // predate the write. Moved on under the shard lock of the player dropped.
    std::atomic<std::uint64_t> generation = 0;
    ShardedCounter hits;
    ShardedCounter misses;
};

}  // namespace server::protocol
