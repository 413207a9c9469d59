// The threads the front hands database work to.  A worker that runs out of jobs keeps looking
// for a short while before it sleeps, so under load a job is picked up without waking a
// sleeping thread (a wake-up costs more than the job on a busy machine).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();  // runs the jobs still queued, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> job);

    // Runs the jobs still queued and joins the threads.  Idempotent.
    void Join();

private:
    bool TakeJob(std::function<void()>& job);
    void Work();

    std::mutex mutex;
    std::condition_variable wanted;
    std::deque<std::function<void()>> jobs;
    std::atomic<std::size_t> queued{0};
    std::atomic<int> looking{0};  // workers between jobs that have not gone to sleep yet
    int sleeping = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace server
