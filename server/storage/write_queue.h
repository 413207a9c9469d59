// The writes of a storage backend, queued for one write thread.  That thread takes every
// write queued while it was busy as one batch, commits the batch in one transaction, and
// answers each write once that commit is done: an answered write is a committed one, and
// under load one commit (one flush of the log) serves many writes.  Only that thread touches
// the write connection, so its statements and pages stay in that thread's CPU caches.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/result.h"
#include "server/storage/completion.h"
#include "server/storage/storage.h"

namespace server {

class WriteQueue {
public:
    // One queued write: its body, and the outcome the batch writer sets.
    struct Write {
        explicit Write(const TransactionBody& body) : body(&body) {}

        const TransactionBody* body;
        Result<Ok> outcome = Ok{};
        Completion committed;
    };
    using Batch = std::vector<Write*>;

    // Runs a batch in one transaction and sets the outcome of every write in it.
    using BatchWriter = std::function<void(const Batch&)>;

    struct Timing {
        std::size_t maxBatch;  // the most writes committed together
        // How long the write thread looks for more writes before it sleeps (a sleeping
        // writer wakes with cold caches), and how long a queued write looks for its commit
        // before it sleeps (waking a sleeper costs the writer a system call per write).
        std::chrono::nanoseconds writerLook;
        std::chrono::nanoseconds commitLook;
    };

    // Starts the write thread.
    WriteQueue(Timing timing, BatchWriter writeBatch);
    // Answers the writes still queued as unavailable and stops the thread.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Queues body and returns its outcome once the batch holding it is committed.
    Result<Ok> Submit(const TransactionBody& body);

    // The writes queued and not yet taken by the write thread; any thread, any time.
    std::size_t Waiting() const { return waiting.load(std::memory_order_relaxed); }

private:
    void WriteQueued();

    Timing timing;
    BatchWriter writeBatch;
    std::mutex mutex;
    std::condition_variable queued;
    std::vector<Write*> queue;
    std::atomic<std::size_t> waiting = 0;  // queue.size(), for looking without the mutex
    bool stopping = false;
    std::thread writer;
};

}  // namespace server
