// A job queue under one mutex, workers that look again for a moment before they sleep.
#include "server/http/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace server {

namespace {
constexpr auto kLookAgainFor = std::chrono::microseconds(200);
}

// A count of zero or less still gives one worker, so posted jobs have a thread to run them.
WorkerPool::WorkerPool(int count) {
    for (int i = 0; i < std::max(1, count); ++i) threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Join();
}

void WorkerPool::Post(std::function<void()> job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        // Copies the queue length to where a looking worker can poll it without taking the mutex.
        queued.store(jobs.size(), std::memory_order_release);
        // A worker still looking takes the job without being woken.
        wake = sleeping > 0 && looking.load(std::memory_order_acquire) == 0;
    }
    if (wake) wanted.notify_one();
}

void WorkerPool::Join() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so a worker cannot miss it between testing its wait condition and
        // falling asleep.
        stopping = true;
    }
    wanted.notify_all();
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}

bool WorkerPool::TakeJob(std::function<void()>& job) {
    std::lock_guard lock(mutex);
    if (jobs.empty()) return false;
    job = std::move(jobs.front());
    jobs.pop_front();
    queued.store(jobs.size(), std::memory_order_release);
    return true;
}

// A job must not throw, since an exception leaving the thread ends the process.
void WorkerPool::Work() {
    std::function<void()> job;
    for (;;) {
        if (TakeJob(job)) {
            job();
            // Frees what the job captured now, rather than holding it while the worker idles.
            job = nullptr;
            continue;
        }
        looking.fetch_add(1, std::memory_order_acq_rel);
        auto until = std::chrono::steady_clock::now() + kLookAgainFor;
        while (queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock lock(mutex);
        // Leaving `looking` and entering `sleeping` happen under one lock, so Post sees this
        // worker in one state or the other. A job queued just before the lock was taken is caught
        // by the next test.
        looking.fetch_sub(1, std::memory_order_acq_rel);
        if (!jobs.empty()) continue;
        ++sleeping;
        wanted.wait(lock, [this] { return stopping || !jobs.empty(); });
        --sleeping;
        if (jobs.empty() && stopping) return;
    }
}

}  // namespace server
