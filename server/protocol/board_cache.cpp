// The boards' replies kept between writes.
#include "server/protocol/board_cache.h"

#include <algorithm>
#include <chrono>

namespace server::protocol {

BoardCache::BoardCache(Format format, SecondsClock clock)
    : format(std::move(format)), clock(std::move(clock)) {}

double BoardCache::MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Result<std::string> BoardCache::Text(Board board, const Load& load) {
    Kept& kept = KeptOf(board);
    // The age counts from before the load: the reply is at least as new as that.
    double started = clock();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex);
        if (kept.valid && started - kept.madeAt <= kMaxAgeSeconds) return kept.text;
        generation = kept.generation;
    }
    auto entries = load();
    if (!entries) return entries.GetError();
    std::string text = format(*entries);
    std::lock_guard lock(mutex);
    if (kept.generation == generation) {
        kept.valid = true;
        kept.madeAt = started;
        kept.entries = std::move(*entries);
        kept.text = text;
    }
    return text;
}

void BoardCache::Changed(Board board, const std::string& name, double value) {
    Kept& kept = KeptOf(board);
    std::lock_guard lock(mutex);
    // Ties are broken by name in the database's collation, which need not be byte order, so
    // only a value strictly below the last entry is safely off the board.
    bool unchanged = kept.valid && kept.entries.size() == kBoardSize && value < kept.entries.back().score &&
                     std::none_of(kept.entries.begin(), kept.entries.end(),
                                  [&](const ScoreEntry& entry) { return entry.name == name; });
    if (unchanged) return;
    kept.valid = false;
    ++kept.generation;
}

}  // namespace server::protocol
