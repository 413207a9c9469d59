// ChallengeCache: kept per player until a write that can change the player's open challenges,
// or until a second old.
#include "server/protocol/challenge_cache.h"

#include <utility>

namespace server::protocol {

ChallengeCache::ChallengeCache(SecondsClock clock) : clock(std::move(clock)) {}

std::optional<std::string> ChallengeCache::Kept(const std::string& player, double now) {
    std::optional<std::string> kept;
    replies.WithShardOf(player, [&](ShardedMap<Reply>::Map& map) {
        auto found = map.find(player);
        if (found != map.end() && now - found->second.madeAt <= kMaxAgeSeconds) kept = found->second.text;
    });
    if (kept) hits.Add();
    return kept;
}

std::optional<std::string> ChallengeCache::FreshText(const std::string& player) {
    return Kept(player, clock());
}

Result<std::string> ChallengeCache::Text(const std::string& player, const Load& load) {
    // The age counts from before the load: the reply is at least as new as that.
    const double started = clock();
    const std::uint64_t before = generation.load();
    if (auto kept = Kept(player, started)) return *kept;
    misses.Add();
    auto text = load();
    if (!text) return text;
    replies.WithShardOf(player, [&](ShardedMap<Reply>::Map& map) {
        if (generation.load() != before) return;
        if (map.size() >= kMostPerShard && map.find(player) == map.end()) map.clear();
        map[player] = Reply{*text, started};
    });
    return text;
}

void ChallengeCache::Changed(const std::string& player) {
    replies.WithShardOf(player, [&](ShardedMap<Reply>::Map& map) {
        ++generation;
        map.erase(player);
    });
}

}  // namespace server::protocol
