// Tests of the fake document store: nothing before Drain, call order kept, values taken at
// the call, failure switches and inspection.
#include "platform/fake_document_store.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Exercises a document store whose reads and writes are queued and then run in call order by
// Drain. Put and Get bypass the queue, so tests use them to prepare documents and to inspect the
// stored state directly. What an operation depends on, both the written value and the failure
// switches, is fixed when it is issued and not when it runs.
class FakeDocumentStoreTest : public ::testing::Test {
protected:
    engine::MainThreadQueue queue;
    FakeDocumentStore store{queue};
};

TEST_F(FakeDocumentStoreTest, ReadAfterWriteSeesItAndNothingRunsBeforeDrain) {
    std::vector<std::string> order;
    ReadResult before, after;
    nlohmann::json record = {{"Coin", 5}};
    store.Read("players", "u", [&](ReadResult r) { order.push_back("read"), before = r; });
    store.Write("players", "u", record, [&](WriteResult w) { order.push_back(w.ok ? "write" : "failed"); });
    // Changing the record between the call and the drain shows that Write took its own copy: the
    // later read still finds 5, not 6.
    record["Coin"] = 6;
    store.Read("players", "u", [&](ReadResult r) { order.push_back("read"), after = r; });

    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(store.Get("players", "u").has_value());
    queue.Drain();
    EXPECT_EQ(order, (std::vector<std::string>{"read", "write", "read"}));
    EXPECT_TRUE(before.ok);
    // A missing document is a successful read with exists false, not a failure.
    EXPECT_FALSE(before.exists);
    ASSERT_TRUE(after.exists);
    EXPECT_EQ(after.fields["Coin"], 5);
    EXPECT_EQ(store.WriteCount(), 1);
    EXPECT_EQ(store.ReadCount(), 2);
    // A braced list of pairs that start with a string becomes a JSON object, here one with the
    // single field Coin.
    EXPECT_EQ(store.LastWritten(), (nlohmann::json{{"Coin", 5}}));
}

TEST_F(FakeDocumentStoreTest, FailureSwitchesApplyToOperationsIssuedWhileSet) {
    store.Put("players", "u", {{"Coin", 1}});
    store.SetReadFailure(Error{"Unavailable", "offline", {}});
    store.SetWriteFailure(Error{"PermissionDenied", "denied", {}});
    ReadResult read;
    WriteResult write;
    store.Read("players", "u", [&](ReadResult r) { read = r; });
    store.Write("players", "u", {{"Coin", 2}}, [&](WriteResult w) { write = w; });
    store.SetReadFailure(std::nullopt);  // too late for the calls above
    store.SetWriteFailure(std::nullopt);
    queue.Drain();

    EXPECT_FALSE(read.ok);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->message, "offline");
    EXPECT_FALSE(write.ok);
    EXPECT_EQ(write.error->FullText(), "PermissionDenied: denied");
    EXPECT_EQ(store.Get("players", "u"), (nlohmann::json{{"Coin", 1}}));
    // A refused write leaves the old document in place and is not counted.
    EXPECT_EQ(store.WriteCount(), 0);
}

TEST_F(FakeDocumentStoreTest, DocumentsAreKeptApartAndMustBeObjects) {
    store.Put("players", "a", {{"Coin", 1}});
    WriteResult notObject;
    // An array is valid JSON but not a document, so the write is refused and nothing is created
    // under "b".
    store.Write("players", "b", nlohmann::json::array(), [&](WriteResult w) { notObject = w; });
    store.Write("players", "c", {{"Coin", 3}}, [](WriteResult) {});
    queue.Drain();
    EXPECT_FALSE(notObject.ok);
    EXPECT_EQ(store.Get("players", "a"), (nlohmann::json{{"Coin", 1}}));
    EXPECT_FALSE(store.Get("players", "b").has_value());
    EXPECT_FALSE(store.Get("others", "c").has_value());
    // Only "a", put directly, and "c", written through the queue, exist. The refused "b" adds
    // nothing.
    EXPECT_EQ(store.DocumentCount(), 2u);
}

}  // namespace
}  // namespace platform
