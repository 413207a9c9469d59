// Presence in memory, written behind to the players table's last_seen column.
#include "server/protocol/presence.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server::protocol {

namespace {

void RaiseTo(std::atomic<std::int64_t>& value, std::int64_t to) {
    std::int64_t current = value.load();
    while (current < to && !value.compare_exchange_weak(current, to)) {
    }
}

// The most players whose times one statement writes.
constexpr std::size_t kPlayersPerStatement = 64;

// Raises the last_seen of `count` players, given as (name, time) parameter pairs, to their
// times.  The same text for the same count, so each is prepared once.
std::string LastSeenUpdate(std::size_t count) {
    std::string sql = "UPDATE players SET last_seen = v.column2 FROM (VALUES ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) sql += ", ";
        sql += "($" + std::to_string(2 * i + 1) + ", CAST($" + std::to_string(2 * i + 2) + " AS BIGINT))";
    }
    return sql + ") AS v WHERE players.name = v.column1 AND players.last_seen < v.column2";
}

}  // namespace

Presence::Presence(Storage& storage, ErrorSink onError) : storage(storage), onError(std::move(onError)) {
    flusher = std::thread([this] { FlushEvery(); });
}

Presence::~Presence() {
    {
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopSignal.notify_all();
    flusher.join();
}

std::optional<bool> Presence::TouchHeldName(const std::string& uid, const std::string& name,
                                            std::int64_t now) {
    RaiseTo(latest, now);
    // A binding held in memory answers at once: it never changes once registered.
    return names.WithShardOf(name, [&](auto& map) -> std::optional<bool> {
        auto found = map.find(name);
        if (found == map.end()) return std::nullopt;
        if (found->second.uid != uid) return false;
        found->second.at = std::max(found->second.at, now);
        return true;
    });
}

Result<bool> Presence::TouchOwnName(SqlTransaction& tx, const std::string& uid, const std::string& name,
                                    std::int64_t now) {
    if (std::optional<bool> held = TouchHeldName(uid, name, now)) return *held;
    auto rows = tx.Query("SELECT uid FROM players WHERE name = $1", {name});
    if (!rows) return rows.GetError();
    if (rows->empty() || rows->front().Text(0) != uid) return false;
    names.WithShardOf(name, [&](auto& map) {
        Seen& seen = map.try_emplace(name, Seen{uid}).first->second;
        seen.at = std::max(seen.at, now);
    });
    return true;
}

Result<bool> Presence::IsActive(SqlTransaction& tx, const std::string& name, std::int64_t now) {
    bool activeHere = names.WithShardOf(name, [&](auto& map) {
        auto found = map.find(name);
        return found != map.end() && now - found->second.at <= kActiveWindowSeconds;
    });
    if (activeHere) return true;
    auto rows = tx.Query("SELECT last_seen FROM players WHERE name = $1", {name});
    if (!rows) return rows.GetError();
    return !rows->empty() && now - rows->front().Int(0) <= kActiveWindowSeconds;
}

Result<Ok> Presence::Flush() {
    std::int64_t forgetBefore = latest.load() - kForgetSeconds;
    std::vector<std::pair<std::string, std::int64_t>> due;
    names.ForEachShard([&](auto& map) {
        std::erase_if(map, [&](const auto& entry) {
            return entry.second.written == entry.second.at && entry.second.at < forgetBefore;
        });
        for (const auto& [name, seen] : map) {
            if (seen.at > seen.written) due.emplace_back(name, seen.at);
        }
    });
    if (due.empty()) return Ok{};
    // In name order, so two processes writing at once lock the rows in the same order; a
    // statement for each group of players, as the writes of the server wait while it runs.
    std::sort(due.begin(), due.end());
    auto written = storage.Transact([&](SqlTransaction& tx) -> Result<Ok> {
        for (std::size_t first = 0; first < due.size(); first += kPlayersPerStatement) {
            std::size_t count = std::min(kPlayersPerStatement, due.size() - first);
            SqlParams params;
            for (std::size_t i = first; i < first + count; ++i) {
                params.emplace_back(due[i].first);
                params.emplace_back(due[i].second);
            }
            if (auto updated = tx.Exec(LastSeenUpdate(count), params); !updated) return updated;
        }
        return Ok{};
    });
    if (!written) return written.GetError();
    for (const auto& entry : due) {
        // Named references, not a structured binding: clang before 16 (clang-tidy) cannot capture one.
        const auto& name = entry.first;
        const auto& at = entry.second;
        names.WithShardOf(name, [&](auto& map) {
            if (auto found = map.find(name); found != map.end())
                found->second.written = std::max(found->second.written, at);
        });
    }
    return Ok{};
}

void Presence::FlushEvery() {
    std::unique_lock lock(stopMutex);
    for (;;) {
        bool stop = stopSignal.wait_for(lock, std::chrono::seconds(kFlushSeconds), [&] { return stopping; });
        lock.unlock();
        if (auto flushed = Flush(); !flushed && onError) onError(flushed.GetError());
        if (stop) return;
        lock.lock();
    }
}

}  // namespace server::protocol
