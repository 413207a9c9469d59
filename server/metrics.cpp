// The metrics registry and its text format.
#include "server/metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace server {

namespace metrics_detail {

// Threads are numbered from 0 as they first call this, and the number is taken modulo 16: the 17th
// thread shares shard 0 with the first, so the cells must stay atomic.
std::size_t ShardOfThisThread() {
    static std::atomic<std::size_t> next = 0;
    thread_local const std::size_t shard = next.fetch_add(1, std::memory_order_relaxed) % kShards;
    return shard;
}

}  // namespace metrics_detail

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// A sample value in its shortest form that reads back the same.
std::string NumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    // The longest shortest-form double takes 24 characters, so the buffer suffices. No terminator
    // is written; the end comes from written.ptr.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    return std::string(text, written.ptr);
}

// Puts a comma only between two non-empty lists, so a series without labels of its own gets no
// stray one.
std::string Joined(const std::string& labels, const std::string& more) {
    if (labels.empty()) return more;
    if (more.empty()) return labels;
    return labels + "," + more;
}

std::string Sample(const std::string& name, const std::string& labels, const std::string& value) {
    return labels.empty() ? name + " " + value + "\n" : name + "{" + labels + "} " + value + "\n";
}

// HELP text: backslashes and line breaks escaped.
std::string HelpText(std::string_view help) {
    std::string text;
    for (char c : help) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    return text;
}

void Header(std::string& out, const std::string& name, const std::string& help, const char* type) {
    out += "# HELP " + name + " " + HelpText(help) + "\n";
    out += "# TYPE " + name + " " + type + "\n";
}

}  // namespace

// The shards are read one after another, so adds made meanwhile may or may not be in the sum.
std::uint64_t ShardedCounter::Value() const {
    std::uint64_t total = 0;
    for (const Cell& cell : cells) total += cell.value.load(kRelaxed);
    return total;
}

// Statuses listed in kStatuses take the first 11 slots and the classes follow: 404 gives slot 5,
// while 418 is not listed and gives 11 + 3 = 14. Codes outside 100 to 599 are clamped into the
// first or last class, which keeps the index within the array.
std::size_t RequestStats::SlotOf(int status) {
    for (std::size_t i = 0; i < kStatuses.size(); ++i) {
        if (kStatuses[i] == status) return i;
    }
    int statusClass = std::clamp(status / 100, 1, 5);
    return kStatuses.size() + static_cast<std::size_t>(statusClass - 1);
}

// Bounds are inclusive. 3 ms passes the five bounds up to 0.0025 and lands in bucket 5, whose
// bound is 0.005; anything above 2.5 s gets index 14, the extra +Inf bucket.
std::size_t RequestStats::BucketOf(std::chrono::nanoseconds took) {
    double seconds = std::chrono::duration<double>(took).count();
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    return bucket;
}

void RequestStats::Record(int status, std::chrono::nanoseconds took) {
    Shard& shard = shards[metrics_detail::ShardOfThisThread()];
    shard.statuses[SlotOf(status)].fetch_add(1, kRelaxed);
    shard.buckets[BucketOf(took)].fetch_add(1, kRelaxed);
    // A negative duration adds zero, as the cast to unsigned would otherwise turn it into a huge
    // sum.
    shard.sumNanos.fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, took.count())), kRelaxed);
}

// The fields are loaded separately, so a Record running at the same time may show in the statuses
// but not yet in the buckets or the sum.
RequestStats::Totals RequestStats::Read() const {
    Totals totals;
    for (const Shard& shard : shards) {
        for (std::size_t i = 0; i < kStatusSlots; ++i) totals.statuses[i] += shard.statuses[i].load(kRelaxed);
        for (std::size_t i = 0; i < totals.buckets.size(); ++i)
            totals.buckets[i] += shard.buckets[i].load(kRelaxed);
        totals.sumNanos += shard.sumNanos.load(kRelaxed);
    }
    return totals;
}

// The inverse of SlotOf: slot 14 gives 14 - 11 + 1 = 4, so "4xx".
std::string RequestStats::StatusLabel(std::size_t slot) {
    if (slot < kStatuses.size()) return std::to_string(kStatuses[slot]);
    return std::to_string(slot - kStatuses.size() + 1) + "xx";
}

// Only values are escaped; names go in as given and must already be valid label names. Unlike HELP
// text, a value also needs its quotes escaped, because it stands between quotes.
std::string Labels(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) {
        if (!text.empty()) text += ',';
        text += name;
        text += "=\"";
        for (char c : value) {
            if (c == '\\') {
                text += "\\\\";
            } else if (c == '"') {
                text += "\\\"";
            } else if (c == '\n') {
                text += "\\n";
            } else {
                text += c;
            }
        }
        text += '"';
    }
    return text;
}

// The caller must hold the mutex. The first registration of a name fixes its help and type, and
// later ones only add series, so a name must keep to one type: Render picks the list to write by
// it. The reference survives later additions, since a deque does not move its elements when it
// grows at the end.
Metrics::Family& Metrics::FamilyNamed(const std::string& name, const std::string& help,
                                      const std::string& type) {
    for (Family& family : families) {
        if (family.name == name) return family;
    }
    return families.emplace_back(Family{name, help, type, {}, {}});
}

RequestStats& Metrics::AddRequests(const std::string& family, const std::string& help,
                                   const std::string& labels) {
    std::lock_guard lock(mutex);
    RequestStats& made = stats.emplace_back();
    // "requests" is an internal type that is never written out: Render turns such a family into a
    // counter and a histogram.
    FamilyNamed(family, help, "requests").requests.push_back({labels, &made});
    return made;
}

void Metrics::AddCounter(const std::string& name, const std::string& help, const std::string& labels,
                         std::function<double()> read) {
    std::lock_guard lock(mutex);
    FamilyNamed(name, help, "counter").values.push_back({labels, std::move(read)});
}

void Metrics::AddGauge(const std::string& name, const std::string& help, const std::string& labels,
                       std::function<double()> read) {
    std::lock_guard lock(mutex);
    FamilyNamed(name, help, "gauge").values.push_back({labels, std::move(read)});
}

// The read callbacks run with the mutex held, so one that calls back into this Metrics would
// deadlock.
std::string Metrics::Render() const {
    std::lock_guard lock(mutex);
    std::string out;
    for (const Family& family : families) {
        if (family.type != "requests") {
            Header(out, family.name, family.help, family.type.c_str());
            for (const Read& value : family.values)
                out += Sample(family.name, value.labels, NumberText(value.read()));
            continue;
        }
        // Each RequestStats is read once, before either block is written, so the counter and the
        // histogram below come from the same reading.
        std::vector<RequestStats::Totals> totals;
        for (const Requests& requests : family.requests) totals.push_back(requests.stats->Read());

        const std::string counted = family.name + "_requests_total";
        Header(out, counted, family.help + ", by status", "counter");
        for (std::size_t r = 0; r < family.requests.size(); ++r) {
            for (std::size_t slot = 0; slot < RequestStats::kStatusSlots; ++slot) {
                if (totals[r].statuses[slot] == 0) continue;  // a status never answered is no series
                std::string labels =
                    Joined(family.requests[r].labels, Labels({{"status", RequestStats::StatusLabel(slot)}}));
                out += Sample(counted, labels, std::to_string(totals[r].statuses[slot]));
            }
        }

        const std::string timed = family.name + "_request_duration_seconds";
        Header(out, timed, family.help + ": time to answer, in seconds", "histogram");
        for (std::size_t r = 0; r < family.requests.size(); ++r) {
            const std::string& labels = family.requests[r].labels;
            // The text format wants each bucket to include all the smaller ones, while Totals
            // keeps them apart: counts of 2, 3 and 0 are written as 2, 5 and 5.
            std::uint64_t cumulative = 0;
            for (std::size_t b = 0; b < totals[r].buckets.size(); ++b) {
                cumulative += totals[r].buckets[b];
                std::string bound =
                    b < RequestStats::kBuckets.size() ? NumberText(RequestStats::kBuckets[b]) : "+Inf";
                out += Sample(timed + "_bucket", Joined(labels, Labels({{"le", bound}})),
                              std::to_string(cumulative));
            }
            out += Sample(timed + "_sum", labels, NumberText(static_cast<double>(totals[r].sumNanos) * 1e-9));
            // After the loop `cumulative` holds the sum of all buckets, so the count equals the
            // +Inf bucket, as a histogram requires.
            out += Sample(timed + "_count", labels, std::to_string(cumulative));
        }
    }
    return out;
}

}  // namespace server
