// The replies of the two boards, kept in memory between the writes that can change them, so
// asking for the ranking is no query at all while the top players stand still.
//
// A write through this process that can change a board drops its kept reply at once (after
// its commit, before it is answered).  Writes through another process sharing the database
// are not seen here: a kept reply is served for at most kMaxAgeSeconds, so they show within
// that time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/clock.h"
#include "server/metrics.h"
#include "server/protocol/players.h"
#include "server/result.h"

namespace server::protocol {

class BoardCache {
public:
    static constexpr double kMaxAgeSeconds = 1.0;

    using Load = std::function<Result<std::vector<ScoreEntry>>()>;
    using Format = std::function<std::string(const std::vector<ScoreEntry>&)>;

    explicit BoardCache(Format format, SecondsClock clock = MonotonicSeconds);

    // The reply of the board: the kept one while it is fresh, else format(load()), kept.
    Result<std::string> Text(Board board, const Load& load);

    // The kept reply of the board while it is fresh (a hit), else nullopt and nothing counted:
    // Text loads it then.  Never waits for a load in progress.
    std::optional<std::string> FreshText(Board board);

    // A committed write gave `name` the value `value` on `board`: drops the kept reply unless
    // the write cannot have changed it, which is when the player is not on the full board and
    // stays below its last entry.
    void Changed(Board board, const std::string& name, double value);

    // Replies served from memory, and those loaded.
    const ShardedCounter& Hits() const { return hits; }
    const ShardedCounter& Misses() const { return misses; }

private:
    struct Reply {
        std::vector<ScoreEntry> entries;
        std::string text;
        double madeAt = 0;
    };
    // Read without the mutex, which only writers (drops and new replies) take.
    struct Kept {
        std::atomic<std::shared_ptr<const Reply>> reply;  // null when dropped
        // Counts the drops; a reply loaded across one is not kept, it may predate the write.
        std::atomic<std::uint64_t> generation = 0;
    };

    Kept& KeptOf(Board board) { return board == Board::Score ? score : offline; }

    Format format;
    SecondsClock clock;
    std::mutex mutex;
    Kept score;
    Kept offline;
    ShardedCounter hits;
    ShardedCounter misses;
};

}  // namespace server::protocol
