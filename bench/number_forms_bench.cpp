// Calls per second of the short number form and the general form, as the main display
// makes them on every refresh.
#include <benchmark/benchmark.h>

#include <array>

#include "game/data/number_forms.h"

namespace {

// The loops pick entries with i++ % size(), so the eight values come round in turn and a reported
// rate is the mean over this mix; changing an entry shifts the figures.
constexpr std::array<double, 8> kAmounts{0, 999.96, 1050, 1234567, 999950, 2.5e12, 1e15, 3.7e28};
// A float cannot hold 16777217 (2^24 + 1), so that entry is stored as 16777216.
constexpr std::array<float, 8> kValues{0, 1, 13.5f, 125.5f, 1234567.5f, 16777217.0f, 0.00005f, 0.1f};

void BM_ShortNumberForm(benchmark::State& state) {
    // Looked up before the loop, so only the formatting is timed.
    const game::Culture& culture = *game::Culture::Find("tr-TR");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::ShortNumberForm(kAmounts[i++ % kAmounts.size()], culture));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortNumberForm);

void BM_GeneralFormFloat(benchmark::State& state) {
    const game::Culture& culture = *game::Culture::Find("tr-TR");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::GeneralForm(kValues[i++ % kValues.size()], culture));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneralFormFloat);

void BM_GeneralFormDouble(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        // Dividing by 7 gives most amounts long fractions (999.96 becomes 142.8514...), while 1050
        // becomes exactly 150 and 0 stays 0.
        benchmark::DoNotOptimize(game::GeneralForm(kAmounts[i++ % kAmounts.size()] / 7.0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneralFormDouble);

}  // namespace
