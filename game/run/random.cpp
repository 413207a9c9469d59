// Random: a small permuted congruential generator (PCG32) with one game-wide state.
#include "game/run/random.h"

namespace game {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

std::uint64_t state = 0x853c49e6748fea9bULL;

}  // namespace

void Random::Seed(std::uint32_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
}

std::uint32_t Random::Next() {
    const std::uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rotation = static_cast<std::uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
}

int Random::Range(int n) {
    if (n <= 0) return 0;
    // Multiply-shift maps 32 random bits onto [0, n) with a bias below n / 2^32.
    return static_cast<int>((static_cast<std::uint64_t>(Next()) * static_cast<std::uint32_t>(n)) >> 32U);
}

}  // namespace game
