// The boards' replies kept between writes.
#include "server/protocol/board_cache.h"

#include <algorithm>

namespace server::protocol {

BoardCache::BoardCache(Format format, SecondsClock clock)
    : format(std::move(format)), clock(std::move(clock)) {}

Result<std::string> BoardCache::Text(Board board, const Load& load) {
    Kept& kept = KeptOf(board);
    // The age counts from before the load: the reply is at least as new as that.
    double started = clock();
    std::uint64_t generation = kept.generation.load();
    std::shared_ptr<const Reply> reply = kept.reply.load();
    if (reply && started - reply->madeAt <= kMaxAgeSeconds) {
        hits.Add();
        return reply->text;
    }
    misses.Add();
    auto entries = load();
    if (!entries) return entries.GetError();
    auto made = std::make_shared<Reply>();
    made->text = format(*entries);
    made->entries = std::move(*entries);
    made->madeAt = started;
    {
        std::lock_guard lock(mutex);
        if (kept.generation.load() == generation) kept.reply.store(made);
    }
    return made->text;
}

std::optional<std::string> BoardCache::FreshText(Board board) {
    std::shared_ptr<const Reply> reply = KeptOf(board).reply.load();
    if (!reply || clock() - reply->madeAt > kMaxAgeSeconds) return std::nullopt;
    hits.Add();
    return reply->text;
}

void BoardCache::Changed(Board board, const std::string& name, double value) {
    Kept& kept = KeptOf(board);
    std::lock_guard lock(mutex);
    // Ties are broken by name in the database's collation, which need not be byte order, so
    // only a value strictly below the last entry is safely off the board.
    std::shared_ptr<const Reply> reply = kept.reply.load();
    bool unchanged = reply && reply->entries.size() == kBoardSize && value < reply->entries.back().score &&
                     std::none_of(reply->entries.begin(), reply->entries.end(),
                                  [&](const ScoreEntry& entry) { return entry.name == name; });
    if (unchanged) return;
    ++kept.generation;
    kept.reply.store(nullptr);
}

}  // namespace server::protocol
