// Tests of Random: a seed replays the same draws, and draws cover [0, n) and nothing else.
#include "game/run/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace game {
namespace {

std::vector<int> Draws(std::uint32_t seed, int n, int count) {
    Random::Seed(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random::Range(n));
    return draws;
}

TEST(RandomTest, ASeedReplaysTheSameDraws) {
    EXPECT_EQ(Draws(42, 1000, 50), Draws(42, 1000, 50));
    EXPECT_NE(Draws(42, 1000, 50), Draws(43, 1000, 50));
}

TEST(RandomTest, RangeCoversEveryValueBelowNOnly) {
    const std::vector<int> draws = Draws(1, 7, 2000);
    const std::set<int> seen(draws.begin(), draws.end());
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    for (int n : {1, 0, -3}) EXPECT_EQ(Random::Range(n), 0) << n;
}

}  // namespace
}  // namespace game
