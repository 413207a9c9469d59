// A one-shot signal from one thread to another that waits for it.  The waiter first looks
// for the signal for a moment, and only then sleeps: a sleeping waiter costs its signaller a
// wake-up and itself a trip through the scheduler, both dearer than the short work it
// usually waits for, while a looking waiter sees the signal at once and costs the signaller
// nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace server {

class Completion {
public:
    // Returns once Signal has been called: looks for it (yielding the CPU between looks) for
    // `look`, then sleeps until it comes.
    void Wait(std::chrono::nanoseconds look);

    // Marks it done and wakes the waiter if it sleeps.  The waiter may go on, and end this
    // object, as soon as it sees the signal: nothing here touches it after that.
    void Signal();

private:
    enum State { kPending, kSleeping, kDone };

    bool Done() const { return state.load(std::memory_order_acquire) == kDone; }

    std::atomic<State> state = kPending;
    std::mutex mutex;
    std::condition_variable signalled;
};

}  // namespace server
