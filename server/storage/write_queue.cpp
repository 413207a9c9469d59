// The write thread and its queue.
#include "server/storage/write_queue.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace server {

namespace {

Error Closing() {
    return MakeError(ErrorKind::Unavailable, "the storage is closing");
}

}  // namespace

void WriteQueue::Turn::Pass() {
    if (held.owns_lock()) held.unlock();
}

void WriteQueue::Turn::Take() {
    if (!held.owns_lock()) held.lock();
}

WriteQueue::WriteQueue(Timing timing, BatchWriter writeBatch, std::size_t count)
    : timing(timing), writeBatch(std::move(writeBatch)) {
    for (std::size_t writer = 0; writer < std::max<std::size_t>(1, count); ++writer)
        writers.emplace_back([this, writer] { WriteQueued(writer); });
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    queued.notify_all();
    for (std::thread& writer : writers) writer.join();
    for (Write* write : queue) {
        write->outcome = Closing();
        Answer(write);
    }
}

bool WriteQueue::Queue(Write* write) {
    std::lock_guard lock(mutex);
    if (stopping) return false;
    queue.push_back(write);
    waiting = queue.size();
    queued.notify_one();
    return true;
}

Result<Ok> WriteQueue::Submit(const TransactionBody& body, std::string_view key, SharedRow* usual) {
    Write mine(body, key, usual);
    if (!Queue(&mine)) return Closing();
    mine.committed.Wait(timing.commitLook);
    return std::move(mine.outcome);
}

void WriteQueue::SubmitLater(const TransactionBody& body, std::string_view key, SharedRow* usual, Done done) {
    auto mine = std::make_unique<Write>(body, key, usual, std::move(done));
    if (!Queue(mine.get())) {
        mine->done(Closing());
        return;
    }
    (void)mine.release();  // the queue holds it now; Answer frees it
}

void WriteQueue::Answer(Write* write) {
    if (!write->done) {
        write->committed.Signal();
        return;
    }
    std::unique_ptr<Write> owned(write);
    owned->done(std::move(owned->outcome));
}

// Under load writes keep arriving while a batch is written; waking a thread for each batch
// would cost more than writing it, so a thread looks for the next writes for a while before
// it sleeps.  It waits for writes without the turn (a thread that passed the turn to commit
// must be able to take it back), then takes the turn, and then the batch: all that queued
// meanwhile.
void WriteQueue::WriteQueued(std::size_t writer) {
    for (;;) {
        {
            std::unique_lock lock(mutex);
            auto ready = [&] { return stopping || !queue.empty(); };
            if (!ready()) {
                lock.unlock();
                auto until = std::chrono::steady_clock::now() + timing.writerLook;
                while (waiting.load() == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                lock.lock();
                queued.wait(lock, ready);
            }
            if (stopping) return;
        }
        Turn mine(turn, writer);
        std::unique_lock lock(mutex);
        if (stopping) return;
        if (queue.empty()) continue;  // taken by the thread that held the turn before
        std::size_t taken = std::min(queue.size(), timing.maxBatch);
        Batch batch(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
        waiting = queue.size();
        lock.unlock();
        writeBatch(batch, mine);
        mine.Pass();
        for (Write* write : batch) Answer(write);
    }
}

}  // namespace server
