// main_thread_queue: see the header.
#include "engine/main_thread_queue.h"

namespace engine {

// Collects tasks under a mutex and runs them in batches on the draining thread.
void MainThreadQueue::Post(Task task) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<Task> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the batch out lets tasks run unlocked, so they can call Post without deadlock.
        ready.swap(pending_);
    }
    for (auto& task : ready) task();
    return ready.size();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
