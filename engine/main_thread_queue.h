// main_thread_queue: completions of outside services, run on the frame thread between frames.
//
// Platform clients post a completion here when an operation finishes (from any thread);
// the frame loop drains the queue once per frame, in the order the completions were posted.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Safe from any thread.
    void Post(Task task);

    // Runs every task posted before the call, in order. Tasks posted while draining run on
    // the next drain, so a completion that issues another operation never runs in the same pass.
    // Returns how many tasks ran.
    std::size_t Drain();

    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> pending_;
};

}  // namespace engine
