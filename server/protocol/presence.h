// Who is online, and which account holds each name.  A player counts as active for
// kActiveWindowSeconds after any request that named it as its sender.
//
// A server process keeps the players it served lately in memory.  The check that a sender is
// the caller's own name is a lookup there: a name is bound to its account for good when it
// is registered, so a binding read once stays true.  Marking the player seen is a store
// there too, so no request writes to the database for it.  A thread of its own writes the
// times to the players' last_seen column every kFlushSeconds, in one transaction.  IsActive
// answers from memory first and else from that column, so a player served by another process
// sharing the database counts as well, at most kFlushSeconds late.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/result.h"
#include "server/sharded_map.h"
#include "server/storage/storage.h"

namespace server::protocol {

inline constexpr std::int64_t kActiveWindowSeconds = 15;
inline constexpr int kFlushSeconds = 2;
inline constexpr std::int64_t kForgetSeconds = 300;

class Presence {
public:
    using ErrorSink = std::function<void(const Error&)>;

    // Starts the thread that writes the times seen; a failed write is handed to onError.
    explicit Presence(Storage& storage, ErrorSink onError = {});
    ~Presence();  // writes what is left and stops the thread
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Marks the player `name` as seen at `now` when it is the name the account uid registered;
    // false (and nothing changed) when it is not.  Reads through tx only for a name it does
    // not hold in memory.
    Result<bool> TouchOwnName(SqlTransaction& tx, const std::string& uid, const std::string& name,
                              std::int64_t now);

    // The same from memory alone: nullopt when the binding of `name` is not held here (and
    // nothing changed), which TouchOwnName then reads.  Never waits for the database.
    std::optional<bool> TouchHeldName(const std::string& uid, const std::string& name, std::int64_t now);

    // True when the player was seen at most kActiveWindowSeconds before `now`; false for an
    // unknown name.
    Result<bool> IsActive(SqlTransaction& tx, const std::string& name, std::int64_t now);

    // Writes the times seen since the last write to the database, and forgets the players
    // not seen for kForgetSeconds (their next request reads their binding again).
    Result<Ok> Flush();

private:
    struct Seen {
        std::string uid;
        std::int64_t at = 0;       // the last request
        std::int64_t written = 0;  // the time last_seen holds from this process
    };

    void FlushEvery();

    Storage& storage;
    ErrorSink onError;
    ShardedMap<Seen> names;
    std::atomic<std::int64_t> latest{0};  // the newest `now` seen, the clock forgetting goes by

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread flusher;
};

}  // namespace server::protocol
