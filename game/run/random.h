// Random: the game's one seedable source of random draws (spawn positions and the like), so a
// console or a test can seed it and replay the same run. Frame thread only.
#pragma once

#include <cstdint>

namespace game {

class Random {
public:
    // Restarts the sequence; the same seed gives the same draws.
    static void Seed(std::uint32_t seed);
    // A uniform draw in [0, n); 0 when n is 0 or less.
    static int Range(int n);
    // A uniform draw of 32 bits.
    static std::uint32_t Next();
};

}  // namespace game
