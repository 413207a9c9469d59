// The writes of a storage that writes through several connections at once.  A write keyed by
// what it touches (a player's name key) goes to the lane of its key: a queue of its own with
// its own write connections and its own group commits, so the writes of one key run one after
// the other in the order they came while other keys' writes run beside them on the other
// lanes.  A write without a key may touch anything: it goes to a queue of its own whose
// batches run only while no lane runs one (the lanes wait meanwhile), so it never meets a
// lane's batch in a circle of locks within this process.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "server/result.h"
#include "server/storage/storage.h"
#include "server/storage/write_queue.h"

namespace server {

class WriteLanes {
public:
    // Runs a batch as WriteQueue's BatchWriter does, on the write connection numbered
    // `connection` (0 to Connections() - 1; one connection is only ever used by one thread at
    // a time).
    using BatchWriter =
        std::function<void(std::size_t connection, const WriteQueue::Batch&, WriteQueue::Turn&)>;

    struct Shape {
        std::size_t lanes;           // at least 1
        std::size_t writersPerLane;  // write threads taking turns on one lane, at least 1
        WriteQueue::Timing lane;     // the timing of the lanes
        WriteQueue::Timing apart;    // the timing of the queue of unkeyed writes
    };

    WriteLanes(Shape shape, BatchWriter writeBatch);
    // Answers what is still queued as unavailable and stops the threads.
    ~WriteLanes();
    WriteLanes(const WriteLanes&) = delete;
    WriteLanes& operator=(const WriteLanes&) = delete;

    // The write connections the batch writer is handed: the lanes' ones, then the one of the
    // unkeyed writes.
    static std::size_t Connections(const Shape& shape);

    // Queues body, with its usual update if any, on the lane of `key` ("" for a write apart
    // from all lanes) and returns its outcome once the batch holding it is committed.
    Result<Ok> Submit(std::string_view key, const TransactionBody& body, SharedRow* usual = nullptr);
    // Queues it as Submit does and returns at once; see WriteQueue::SubmitLater.
    void SubmitLater(std::string_view key, const TransactionBody& body, SharedRow* usual,
                     WriteQueue::Done done);

    // The writes queued and not yet taken, over all queues; any thread, any time.
    std::size_t Waiting() const;

private:
    // Lets lane batches run side by side, and an unkeyed batch alone: one that waits stops
    // new lane batches from starting, so it waits only for those under way; the lane batches
    // that waited for it start before the next unkeyed batch, so neither side starves.
    class Gate {
    public:
        void EnterLane();
        void LeaveLane();
        void EnterApart();
        void LeaveApart();

    private:
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t lanesRunning = 0;
        std::size_t lanesWaiting = 0;
        std::size_t apartWaiting = 0;
        bool apartRunning = false;
        bool lanesFirst = false;  // set while the lanes that waited for an unkeyed batch start
    };

    std::size_t LaneOf(std::string_view key) const;
    // The lane of a key, or the queue apart for the unkeyed writes.
    WriteQueue& QueueOf(std::string_view key) const;

    Gate gate;
    std::vector<std::unique_ptr<WriteQueue>> lanes;
    std::unique_ptr<WriteQueue> apart;
};

}  // namespace server
