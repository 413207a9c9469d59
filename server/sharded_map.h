// A map from names to values shared by the server's threads: the names are spread over
// shards, each under a mutex of its own, so threads working on different names seldom wait
// for each other.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

template <class Value>
class ShardedMap {
public:
    using Map = std::unordered_map<std::string, Value>;

    // Calls use(map) with the shard holding `key` locked, and returns what it returns.
    template <class Use>
    auto WithShardOf(const std::string& key, Use&& use) {
        Shard& shard = shards[std::hash<std::string>{}(key) % shards.size()];
        std::lock_guard lock(shard.mutex);
        return use(shard.names);
    }

    // Calls use(map) for every shard in turn, each locked meanwhile.
    template <class Use>
    void ForEachShard(Use&& use) {
        for (Shard& shard : shards) {
            std::lock_guard lock(shard.mutex);
            use(shard.names);
        }
    }

private:
    struct Shard {
        std::mutex mutex;
        Map names;
    };
    std::array<Shard, 16> shards;
};

}  // namespace server
