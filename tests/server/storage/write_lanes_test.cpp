// The write lanes without a database: each key keeps to one connection and its writes keep
// their order, keys spread over the lanes, an unkeyed batch never runs beside a lane's, and
// every write gets the outcome of its own body.
#include "server/storage/write_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace server {
namespace {

using std::chrono::microseconds;

// A transaction whose statements do nothing: the bodies under test only note that they ran.
class NoStatements final : public SqlTransaction {
public:
    Result<SqlRows> Query(std::string_view, const SqlParams&) override { return SqlRows{}; }
    Result<std::int64_t> ExecCount(std::string_view, const SqlParams&) override { return 0; }
};

constexpr std::size_t kLanes = 4;

// Lanes whose batch writer runs each body, sets its outcome and notes, per batch, which
// connection ran it and whether an unkeyed batch and a lane batch ever overlapped.
class LanesFixture {
public:
    explicit LanesFixture(std::size_t writersPerLane)
        : shape{kLanes,
                writersPerLane,
                {16, microseconds(50), microseconds(0)},
                {16, microseconds(0), microseconds(0)}},
          lanes(shape, [this](std::size_t connection, const WriteQueue::Batch& batch, WriteQueue::Turn&) {
              Write(connection, batch);
          }) {}

    // The connection of the unkeyed writes is the last one.
    std::size_t ApartConnection() const { return WriteLanes::Connections(shape) - 1; }

    WriteLanes::Shape shape;
    std::atomic<int> laneBatches = 0;   // lane batches running now
    std::atomic<int> apartBatches = 0;  // unkeyed batches running now
    std::atomic<int> overlaps = 0;      // times one kind found the other running
    std::mutex mutex;
    std::set<std::size_t> connectionsInUse;  // a connection is used by one thread at a time
    int sharedConnection = 0;
    WriteLanes lanes;

private:
    void Write(std::size_t connection, const WriteQueue::Batch& batch) {
        const bool apart = connection == ApartConnection();
        std::atomic<int>& mine = apart ? apartBatches : laneBatches;
        std::atomic<int>& other = apart ? laneBatches : apartBatches;
        ++mine;
        if (other.load() > 0) ++overlaps;
        {
            std::lock_guard lock(mutex);
            if (!connectionsInUse.insert(connection).second) ++sharedConnection;
        }
        NoStatements tx;
        for (WriteQueue::Write* write : batch) write->outcome = (*write->body)(tx);
        std::this_thread::sleep_for(microseconds(apart ? 200 : 50));  // a commit
        if (other.load() > 0) ++overlaps;
        {
            std::lock_guard lock(mutex);
            connectionsInUse.erase(connection);
        }
        --mine;
    }
};

TEST(WriteLanes, KeysKeepTheirLaneAndOrderAndUnkeyedBatchesRunAlone) {
    for (std::size_t writersPerLane : {1u, 2u}) {
        SCOPED_TRACE(writersPerLane);
        LanesFixture fixture(writersPerLane);
        constexpr int kKeys = 16;
        constexpr int kWrites = 40;
        std::mutex mutex;
        std::map<std::string, std::vector<int>> ranOrder;  // per key, the writes in the order they ran
        std::vector<std::thread> threads;
        for (int k = 0; k < kKeys; ++k) {
            threads.emplace_back([&, k] {
                const std::string key = "player-" + std::to_string(k);
                for (int i = 0; i < kWrites; ++i) {
                    auto done = fixture.lanes.Submit(key, [&](SqlTransaction&) -> Result<Ok> {
                        std::lock_guard lock(mutex);
                        ranOrder[key].push_back(i);
                        return Ok{};
                    });
                    EXPECT_TRUE(done);
                }
            });
        }
        // Unkeyed writes meanwhile, as the presence flush makes: each must run alone.
        threads.emplace_back([&] {
            for (int i = 0; i < kWrites / 4; ++i)
                EXPECT_TRUE(fixture.lanes.Submit("", [](SqlTransaction&) -> Result<Ok> { return Ok{}; }));
        });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(fixture.overlaps.load(), 0);
        EXPECT_EQ(fixture.sharedConnection, 0);
        for (const auto& [key, order] : ranOrder) {
            std::vector<int> expected(kWrites);
            for (int i = 0; i < kWrites; ++i) expected[static_cast<std::size_t>(i)] = i;
            EXPECT_EQ(order, expected) << key;
        }
    }
}

TEST(WriteLanes, EachKeyHasOneLaneAndKeysSpreadOverThem) {
    // The connection index tells the lane: lane * writersPerLane + the writer of the lane.
    LanesFixture fixture(1);
    std::map<std::string, std::set<std::size_t>> ranOn;
    std::mutex mutex;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 32; ++k) {
            const std::string key = "player-" + std::to_string(k);
            // The body learns its connection from the fixture's batch writer through the
            // only batch under way: the writes here are submitted one at a time.
            std::size_t before = 0;
            auto done = fixture.lanes.Submit(key, [&](SqlTransaction&) -> Result<Ok> {
                std::lock_guard lock(fixture.mutex);
                before = *fixture.connectionsInUse.begin();
                return Ok{};
            });
            ASSERT_TRUE(done);
            std::lock_guard lock(mutex);
            ranOn[key].insert(before);
        }
    }
    std::set<std::size_t> used;
    for (const auto& [key, connections] : ranOn) {
        EXPECT_EQ(connections.size(), 1u) << key;
        EXPECT_NE(*connections.begin(), fixture.ApartConnection()) << key;
        used.insert(connections.begin(), connections.end());
    }
    EXPECT_GT(used.size(), 1u);
}

TEST(WriteLanes, ALaneThatWaitedForAnUnkeyedBatchGoesBeforeTheNextOne) {
    LanesFixture fixture(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> ran;
    auto note = [&](const char* what) {
        std::lock_guard lock(mutex);
        ran.emplace_back(what);
    };
    std::thread first([&] {
        EXPECT_TRUE(fixture.lanes.Submit("", [&](SqlTransaction&) -> Result<Ok> {
            note("first unkeyed");
            released.wait();
            return Ok{};
        }));
    });
    while (fixture.apartBatches.load() == 0) std::this_thread::yield();
    // A player's write waits for the unkeyed batch, and another unkeyed write queues behind it.
    std::thread player([&] {
        EXPECT_TRUE(fixture.lanes.Submit("ali", [&](SqlTransaction&) -> Result<Ok> {
            note("player");
            return Ok{};
        }));
    });
    std::thread second([&] {
        EXPECT_TRUE(fixture.lanes.Submit("", [&](SqlTransaction&) -> Result<Ok> {
            note("second unkeyed");
            return Ok{};
        }));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both reach their queues
    release.set_value();
    for (std::thread* thread : {&first, &player, &second}) thread->join();
    EXPECT_EQ(ran, (std::vector<std::string>{"first unkeyed", "player", "second unkeyed"}));
}

TEST(WriteLanes, AWriteHandedOnIsAnsweredOnceThroughItsDoneAndAsClosingWhenTheLanesStop) {
    auto fixture = std::make_unique<LanesFixture>(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> running = 0;
    const TransactionBody holding = [&](SqlTransaction&) -> Result<Ok> {
        ++running;
        released.wait();
        return Ok{};
    };
    const TransactionBody quick = [](SqlTransaction&) -> Result<Ok> { return Ok{}; };
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> answers;  // which write, and whether it succeeded
    auto noted = [&](const std::string& which) {
        return [&mutex, &answers, which](Result<Ok> outcome) {
            std::lock_guard lock(mutex);
            answers.emplace_back(which, static_cast<bool>(outcome));
        };
    };
    fixture->lanes.SubmitLater("ali", holding, nullptr, noted("held"));
    while (running.load() == 0) std::this_thread::yield();
    // Behind the held write on its lane, still queued when the lanes stop.
    fixture->lanes.SubmitLater("ali", quick, nullptr, noted("queued"));
    EXPECT_TRUE(answers.empty());  // SubmitLater returned before either was done
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    fixture.reset();  // the batch under way finishes; the queued write is answered as closing
    releaser.join();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"held", true}, {"queued", false}}));
}

TEST(WriteLanes, EveryWriteGetsItsOwnOutcome) {
    LanesFixture fixture(2);
    const struct Case {
        const char* key;
        std::optional<ErrorKind> error;
    } cases[] = {
        {"ali", std::nullopt},    {"veli", ErrorKind::Forbidden}, {"", std::nullopt},
        {"", ErrorKind::Invalid}, {"ali", ErrorKind::Conflict},   {"ayse", std::nullopt},
    };
    std::vector<std::thread> threads;
    for (const Case& c : cases) {
        threads.emplace_back([&fixture, &c] {
            auto done = fixture.lanes.Submit(c.key, [&](SqlTransaction&) -> Result<Ok> {
                if (c.error) return MakeError(*c.error, "refused");
                return Ok{};
            });
            if (!c.error) {
                EXPECT_TRUE(done) << c.key;
            } else {
                ASSERT_FALSE(done) << c.key;
                EXPECT_EQ(done.GetError().kind, *c.error) << c.key;
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace server
