// The write thread and its queue.
#include "server/storage/write_queue.h"

#include <algorithm>
#include <utility>

namespace server {

WriteQueue::WriteQueue(Timing timing, BatchWriter writeBatch)
    : timing(timing), writeBatch(std::move(writeBatch)) {
    writer = std::thread([this] { WriteQueued(); });
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    queued.notify_one();
    writer.join();
    for (Write* write : queue) {
        write->outcome = MakeError(ErrorKind::Unavailable, "the storage is closing");
        write->committed.Signal();
    }
}

Result<Ok> WriteQueue::Submit(const TransactionBody& body) {
    Write mine(body);
    {
        std::lock_guard lock(mutex);
        if (stopping) return MakeError(ErrorKind::Unavailable, "the storage is closing");
        queue.push_back(&mine);
        waiting = queue.size();
        queued.notify_one();
    }
    mine.committed.Wait(timing.commitLook);
    return std::move(mine.outcome);
}

// Under load writes keep arriving while a batch is written; waking this thread for each
// batch would cost more than writing it, so after a batch it looks for the next one for a
// while before it sleeps.
void WriteQueue::WriteQueued() {
    std::unique_lock lock(mutex);
    for (;;) {
        auto ready = [&] { return stopping || !queue.empty(); };
        if (!ready()) {
            lock.unlock();
            auto until = std::chrono::steady_clock::now() + timing.writerLook;
            while (waiting.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            lock.lock();
            queued.wait(lock, ready);
        }
        if (stopping) return;
        std::size_t taken = std::min(queue.size(), timing.maxBatch);
        Batch batch(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
        waiting = queue.size();
        lock.unlock();
        writeBatch(batch);
        for (Write* write : batch) write->committed.Signal();
        lock.lock();
    }
}

}  // namespace server
