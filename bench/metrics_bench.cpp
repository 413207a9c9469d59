// What recording a request costs on the server's hot path: one request's status and latency
// into its RequestStats (and a cache hit into a counter), from 1 to 16 threads at once on the
// same series, which is the worst case (every worker answering the same route).  With the
// values split over per-thread shards, adding threads should not make a record dearer.
#include <benchmark/benchmark.h>

#include <chrono>

#include "server/metrics.h"

namespace {

server::Metrics& Shared() {
    static server::Metrics metrics;
    return metrics;
}

void BM_RecordRequest(benchmark::State& state) {
    static server::RequestStats& stats = Shared().AddRequests("bench", "bench", "");
    std::chrono::nanoseconds took(1500);
    for (auto _ : state) {
        stats.Record(200, took);
        took += std::chrono::nanoseconds(7);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordRequest)->ThreadRange(1, 16)->UseRealTime();

void BM_CountCacheHit(benchmark::State& state) {
    static server::ShardedCounter counter;
    for (auto _ : state) counter.Add();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountCacheHit)->ThreadRange(1, 16)->UseRealTime();

// Reading everything, as a scrape does, with one family of 20 series.
void BM_Render(benchmark::State& state) {
    server::Metrics metrics;
    for (int i = 0; i < 20; ++i) {
        metrics.AddRequests("bench", "bench", server::Labels({{"route", "/r" + std::to_string(i)}}))
            .Record(200, std::chrono::microseconds(i));
    }
    for (auto _ : state) benchmark::DoNotOptimize(metrics.Render());
}
BENCHMARK(BM_Render);

}  // namespace
