// The server's metrics, read by GET /metrics in the Prometheus text format.
//
// Recording costs one relaxed atomic add or two on a cache line of the recording thread's own
// (the values are split over shards, each thread adding into one of them); the shards are
// summed only when the metrics are read.  Everything is registered before the server serves:
// requests by route or protocol action and status with their latencies, and values that are
// read through a callback when asked for (open connections, pool use, queue depth, cache hits).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

namespace metrics_detail {

inline constexpr std::size_t kShards = 16;

// The shard the calling thread adds into: threads take them in turn as they first record.
std::size_t ShardOfThisThread();

}  // namespace metrics_detail

// A count that only goes up, added to from any thread.
class ShardedCounter {
public:
    void Add(std::uint64_t n = 1) {
        cells[metrics_detail::ShardOfThisThread()].value.fetch_add(n, std::memory_order_relaxed);
    }
    std::uint64_t Value() const;

private:
    struct alignas(64) Cell {
        std::atomic<std::uint64_t> value = 0;
    };
    std::array<Cell, metrics_detail::kShards> cells;
};

// The requests of one route or one protocol action: how many by status and how long they took.
class RequestStats {
public:
    // Upper bounds of the latency buckets, in seconds (the last bucket, +Inf, is implied).
    static constexpr std::array<double, 14> kBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                        0.025,  0.05,    0.1,    0.25,  0.5,    1,     2.5};
    // The statuses counted apart; any other is counted under its class, "4xx" for instance.
    static constexpr std::array<int, 11> kStatuses = {200, 204, 400, 401, 403, 404, 409, 413, 429, 500, 503};
    static constexpr std::size_t kStatusSlots = kStatuses.size() + 5;  // and 1xx to 5xx

    void Record(int status, std::chrono::nanoseconds took);

    struct Totals {
        std::array<std::uint64_t, kStatusSlots> statuses{};
        std::array<std::uint64_t, kBuckets.size() + 1> buckets{};  // not cumulative
        std::uint64_t sumNanos = 0;
    };
    Totals Read() const;

    // The status label of a slot: "200" ... or "4xx".
    static std::string StatusLabel(std::size_t slot);

private:
    static std::size_t SlotOf(int status);
    static std::size_t BucketOf(std::chrono::nanoseconds took);

    struct alignas(64) Shard {
        std::array<std::atomic<std::uint64_t>, kStatusSlots> statuses{};
        std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> buckets{};
        std::atomic<std::uint64_t> sumNanos = 0;
    };
    std::array<Shard, metrics_detail::kShards> shards;
};

// A label list as written inside the braces, e.g. `route="/healthz",method="GET"`: values
// escaped as the text format wants.
std::string Labels(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

class Metrics {
public:
    // Requests recorded under `family`: the series `<family>_requests_total{labels,status}` and
    // the histogram `<family>_request_duration_seconds{labels}`.  The reference stays valid as
    // long as the Metrics.
    RequestStats& AddRequests(const std::string& family, const std::string& help, const std::string& labels);

    // A value read when the metrics are, through `read` (which must stay callable as long as
    // the metrics may be read).
    void AddCounter(const std::string& name, const std::string& help, const std::string& labels,
                    std::function<double()> read);
    void AddGauge(const std::string& name, const std::string& help, const std::string& labels,
                  std::function<double()> read);

    // Everything in the Prometheus text format (version 0.0.4).
    std::string Render() const;

    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

private:
    struct Read {
        std::string labels;
        std::function<double()> read;
    };
    struct Requests {
        std::string labels;
        RequestStats* stats;
    };
    struct Family {
        std::string name;
        std::string help;
        std::string type;  // "counter", "gauge" or "requests"
        std::vector<Read> values;
        std::vector<Requests> requests;
    };

    Family& FamilyNamed(const std::string& name, const std::string& help, const std::string& type);

    mutable std::mutex mutex;
    std::deque<Family> families;     // in the order registered
    std::deque<RequestStats> stats;  // never moves
};

}  // namespace server
