// The kept board replies: served until a write that can change the board, or until they are
// a second old; a reply loaded across such a write is not kept.
#include "server/protocol/board_cache.h"

#include <gtest/gtest.h>

namespace server::protocol {
namespace {

// A board of `size` players "p0", "p1", ... with the values 1000, 999, ...
std::vector<ScoreEntry> BoardOf(std::size_t size) {
    std::vector<ScoreEntry> board;
    for (std::size_t i = 0; i < size; ++i) board.push_back({"p" + std::to_string(i), 1000.0 - i});
    return board;
}

// A cache over a fake database and clock, counting the loads.
struct Probe {
    std::vector<ScoreEntry> stored = BoardOf(kBoardSize);
    double now = 100;
    int loads = 0;
    BoardCache cache{[](const std::vector<ScoreEntry>& entries) { return std::to_string(entries.size()); },
                     [this] { return now; }};

    BoardCache::Load Load() {
        return [this]() -> Result<std::vector<ScoreEntry>> {
            ++loads;
            return stored;
        };
    }

    std::string Text(Board board = Board::Score) {
        auto text = cache.Text(board, Load());
        EXPECT_TRUE(text);
        return text ? *text : std::string();
    }
};

TEST(BoardCache, AKeptReplyIsServedUntilItIsASecondOld) {
    Probe probe;
    EXPECT_EQ(probe.Text(), "100");
    probe.stored.pop_back();  // a change the cache is not told of (another process)
    EXPECT_EQ(probe.Text(), "100");
    probe.now += BoardCache::kMaxAgeSeconds;
    EXPECT_EQ(probe.Text(), "100");
    EXPECT_EQ(probe.loads, 1);
    probe.now += 0.01;
    EXPECT_EQ(probe.Text(), "99");
    EXPECT_EQ(probe.loads, 2);
}

TEST(BoardCache, OnlyAWriteThatCanChangeTheBoardDropsIt) {
    struct Case {
        const char* what;
        std::size_t size;
        Board board;
        std::string name;
        double value;
        bool dropped;
    };
    // The last entry of the full board is p99 with 901.
    const Case cases[] = {
        {"off the board, below its last entry", kBoardSize, Board::Score, "outsider", 900.5, false},
        {"off the board, equal to its last entry", kBoardSize, Board::Score, "outsider", 901, true},
        {"off the board, above its last entry", kBoardSize, Board::Score, "outsider", 2000, true},
        {"on the board, going lower still", kBoardSize, Board::Score, "p50", 0, true},
        {"the last entry, going lower", kBoardSize, Board::Score, "p99", 0, true},
        {"a board not full", kBoardSize - 1, Board::Score, "outsider", -1e9, true},
        {"the other board", kBoardSize, Board::OfflinePoints, "outsider", 2000, false},
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.stored = BoardOf(c.size);
        probe.Text();
        probe.cache.Changed(c.board, c.name, c.value);
        probe.Text();
        EXPECT_EQ(probe.loads, c.dropped ? 2 : 1) << c.what;
    }
}

TEST(BoardCache, TheBoardsAreKeptApart) {
    Probe probe;
    probe.Text(Board::Score);
    probe.Text(Board::OfflinePoints);
    EXPECT_EQ(probe.loads, 2);
    probe.cache.Changed(Board::OfflinePoints, "p0", 0);
    probe.Text(Board::Score);
    EXPECT_EQ(probe.loads, 2);
    probe.Text(Board::OfflinePoints);
    EXPECT_EQ(probe.loads, 3);
}

TEST(BoardCache, AReplyLoadedAcrossAWriteIsNotKept) {
    Probe probe;
    // The load reads the board, then a write commits and drops it before the load is kept.
    auto racing = probe.cache.Text(Board::Score, [&]() -> Result<std::vector<ScoreEntry>> {
        ++probe.loads;
        auto snapshot = probe.stored;
        probe.stored.front().score = 0;
        probe.cache.Changed(Board::Score, "p0", 0);
        return snapshot;
    });
    ASSERT_TRUE(racing);
    probe.Text();
    probe.Text();
    EXPECT_EQ(probe.loads, 2);
}

TEST(BoardCache, AFailedLoadIsPassedOnAndNotKept) {
    Probe probe;
    auto failed = probe.cache.Text(Board::Score, []() -> Result<std::vector<ScoreEntry>> {
        return MakeError(ErrorKind::Unavailable, "down");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().kind, ErrorKind::Unavailable);
    EXPECT_EQ(probe.Text(), "100");
    EXPECT_EQ(probe.loads, 1);
}

}  // namespace
}  // namespace server::protocol
