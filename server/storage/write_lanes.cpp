// The lanes, their queues and the gate between keyed and unkeyed batches.
#include "server/storage/write_lanes.h"

#include <algorithm>
#include <string>
#include <utility>

namespace server {

// Keyed batches may be inside together, but never beside an unkeyed one. lanesRunning counts
// batches, not lanes.
void WriteLanes::Gate::EnterLane() {
    std::unique_lock lock(mutex);
    ++lanesWaiting;
    // A waiting unkeyed batch holds new keyed ones back, or a steady stream of them would keep
    // lanesRunning above 0 for good. lanesFirst lifts that for one round.
    changed.wait(lock, [&] { return !apartRunning && (apartWaiting == 0 || lanesFirst); });
    // The last waiting batch ends the round: with three waiting, the count goes 2, 1, 0 and the
    // third clears lanesFirst. Unkeyed waiters woken here still wait until lanesRunning is back to
    // 0.
    if (--lanesWaiting == 0 && lanesFirst) {
        lanesFirst = false;
        changed.notify_all();
    }
    ++lanesRunning;
}

void WriteLanes::Gate::LeaveLane() {
    std::lock_guard lock(mutex);
    if (--lanesRunning == 0 && apartWaiting > 0) changed.notify_all();
}

void WriteLanes::Gate::EnterApart() {
    std::unique_lock lock(mutex);
    ++apartWaiting;
    changed.wait(lock, [&] { return lanesRunning == 0 && !lanesFirst; });
    --apartWaiting;
    apartRunning = true;
}

void WriteLanes::Gate::LeaveApart() {
    std::lock_guard lock(mutex);
    apartRunning = false;
    // The lanes that waited for this batch go before the next unkeyed one.
    lanesFirst = lanesWaiting > 0;
    changed.notify_all();
}

// A count of 0 is taken as 1. With 4 lanes of 2 writers this gives 4 * 2 + 1 = 9, the last being
// for unkeyed batches.
std::size_t WriteLanes::Connections(const Shape& shape) {
    return std::max<std::size_t>(1, shape.lanes) * std::max<std::size_t>(1, shape.writersPerLane) + 1;
}

WriteLanes::WriteLanes(Shape shape, BatchWriter writeBatch) {
    const std::size_t perLane = std::max<std::size_t>(1, shape.writersPerLane);
    const std::size_t unkeyed = Connections(shape) - 1;
    // The apart queue first: it is stopped last, after the lanes it may be waiting for.
    apart = std::make_unique<WriteQueue>(
        shape.apart, [this, writeBatch, unkeyed](const WriteQueue::Batch& batch, WriteQueue::Turn& turn) {
            gate.EnterApart();
            writeBatch(unkeyed, batch, turn);
            gate.LeaveApart();
        });
    for (std::size_t lane = 0; lane < std::max<std::size_t>(1, shape.lanes); ++lane) {
        // Each lane has its own run of perLane connection indexes. With 2 per lane, lane 3 starts
        // at 6 and its writer 1 uses 7, just below the unkeyed index 8.
        lanes.push_back(std::make_unique<WriteQueue>(
            shape.lane,
            [this, writeBatch, first = lane * perLane](const WriteQueue::Batch& batch,
                                                       WriteQueue::Turn& turn) {
                gate.EnterLane();
                writeBatch(first + turn.Writer(), batch, turn);
                gate.LeaveLane();
            },
            perLane));
    }
}

WriteLanes::~WriteLanes() {
    lanes.clear();
    apart.reset();
}

// One key always lands in the same lane, which keeps its writes in one queue; different keys may
// share a lane.
std::size_t WriteLanes::LaneOf(std::string_view key) const {
    return std::hash<std::string_view>{}(key) % lanes.size();
}

WriteQueue& WriteLanes::QueueOf(std::string_view key) const {
    return key.empty() ? *apart : *lanes[LaneOf(key)];
}

Result<Ok> WriteLanes::Submit(std::string_view key, const TransactionBody& body, SharedRow* usual) {
    return QueueOf(key).Submit(body, key, usual);
}

void WriteLanes::SubmitLater(std::string_view key, const TransactionBody& body, SharedRow* usual,
                             WriteQueue::Done done) {
    QueueOf(key).SubmitLater(body, key, usual, std::move(done));
}

// The queues are asked one after another, so under load the sum may match no single moment.
std::size_t WriteLanes::Waiting() const {
    std::size_t waiting = apart->Waiting();
    for (const auto& lane : lanes) waiting += lane->Waiting();
    return waiting;
}

}  // namespace server
