// Tests of the fake realtime records: raw text kept per path, failure switch, asynchrony.
#include "platform/fake_realtime_records.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that raw record text is stored per path when the queue is drained, that a later write to
// the same path replaces the earlier one, and that a failed write leaves no trace.
TEST(FakeRealtimeRecordsTest, KeepsRawTextPerPathAndFailsWhenSwitched) {
    engine::MainThreadQueue queue;
    FakeRealtimeRecords records(queue);
    std::vector<bool> results;
    records.WriteRaw("users/u", R"({ "email": "a", "score": 0 })",
                     [&](WriteResult r) { results.push_back(r.ok); });
    records.WriteRaw("users/u", R"({ "email": "b", "score": 0 })",
                     [&](WriteResult r) { results.push_back(r.ok); });
    // The two writes already waiting in the queue still succeed. Only the one issued after the
    // switch fails.
    records.SetWriteFailure(Error{"Offline", "no network", {}});
    records.WriteRaw("users/v", "{}", [&](WriteResult r) { results.push_back(r.ok); });
    EXPECT_TRUE(results.empty());

    queue.Drain();
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    // The comparison is on exact text, so parsing and printing the record again would fail it
    // through changed spacing.
    EXPECT_EQ(records.Records().at("users/u"), R"({ "email": "b", "score": 0 })");
    EXPECT_EQ(records.Records().count("users/v"), 0u);
    EXPECT_EQ(records.WriteCount(), 2);
    EXPECT_EQ(records.LastRaw(), R"({ "email": "b", "score": 0 })");
}

}  // namespace
}  // namespace platform
