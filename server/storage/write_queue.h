// The writes of a storage backend, queued for its write threads.  A write thread takes every
// write queued while it was busy as one batch, runs the batch in one transaction on a write
// connection of its own, commits it, and answers each write once that commit is done: an
// answered write is a committed one, and under load one commit (one flush of the log) serves
// many writes.
//
// With several write threads, one at a time holds the turn: it takes a batch and runs it,
// and passes the turn on before it commits, so the next batch runs while the log is flushed
// for this one.  A thread waits for the turn holding no lock in the database, so the batches
// of one process never wait for each other in a circle.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "server/result.h"
#include "server/storage/completion.h"
#include "server/storage/storage.h"

namespace server {

class WriteQueue {
public:
    // Called with a write's outcome once the batch holding it is committed, on the write
    // thread; it must be quick and must not throw.
    using Done = std::function<void(Result<Ok>)>;

    // One queued write: its body, the key of what it touches and its usual update (see
    // Storage::TransactFor), and the outcome the batch writer sets.  A write with a Done is
    // answered through it; any other is waited for.
    struct Write {
        Write(const TransactionBody& body, std::string_view key, SharedRow* usual, Done done = {})
            : body(&body), key(key), usual(usual), done(std::move(done)) {}

        const TransactionBody* body;
        std::string_view key;
        SharedRow* usual;
        Result<Ok> outcome = Ok{};
        Completion committed;
        Done done;
    };
    using Batch = std::vector<Write*>;

    // The turn of one write thread, held while it runs its batch.
    class Turn {
    public:
        // The write thread: 0 to writers - 1.
        std::size_t Writer() const { return writer; }
        // Lets the next write thread take a batch (before a commit); Take waits to hold it again.
        void Pass();
        void Take();

    private:
        friend class WriteQueue;
        Turn(std::mutex& turn, std::size_t writer) : held(turn), writer(writer) {}

        std::unique_lock<std::mutex> held;
        std::size_t writer;
    };

    // Runs a batch in one transaction and sets the outcome of every write in it; it may pass
    // the turn once nothing of the batch is left to run but its commit.
    using BatchWriter = std::function<void(const Batch&, Turn&)>;

    struct Timing {
        std::size_t maxBatch;  // the most writes committed together
        // How long the write thread looks for more writes before it sleeps (a sleeping
        // writer wakes with cold caches), and how long a queued write looks for its commit
        // before it sleeps (waking a sleeper costs the writer a system call per write).
        std::chrono::nanoseconds writerLook;
        std::chrono::nanoseconds commitLook;
    };

    // Starts `writers` write threads.
    WriteQueue(Timing timing, BatchWriter writeBatch, std::size_t writers = 1);
    // Answers the writes still queued as unavailable and stops the threads.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Queues body and returns its outcome once the batch holding it is committed.
    Result<Ok> Submit(const TransactionBody& body, std::string_view key = {}, SharedRow* usual = nullptr);

    // Queues it as Submit does and returns at once; done gets the outcome once the batch
    // holding it is committed (at once, on this thread, when the queue is closing).  body, key
    // and usual must live until then.
    void SubmitLater(const TransactionBody& body, std::string_view key, SharedRow* usual, Done done);

    // The writes queued and not yet taken by the write thread; any thread, any time.
    std::size_t Waiting() const { return waiting.load(std::memory_order_relaxed); }

private:
    void WriteQueued(std::size_t writer);
    // Queues a write; false when the queue is closing.
    bool Queue(Write* write);
    // Hands a write its outcome: wakes its waiter, or calls its Done and frees it.
    static void Answer(Write* write);

    Timing timing;
    BatchWriter writeBatch;
    std::mutex turn;
    std::mutex mutex;
    std::condition_variable queued;
    std::vector<Write*> queue;
    std::atomic<std::size_t> waiting = 0;  // queue.size(), for looking without the mutex
    bool stopping = false;
    std::vector<std::thread> writers;
};

}  // namespace server
