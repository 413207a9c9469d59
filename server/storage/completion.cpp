// The one-shot signal: an atomic state, and a mutex and condition only for a waiter that
// gave up looking.
#include "server/storage/completion.h"

#include <thread>

namespace server {

void Completion::Wait(std::chrono::nanoseconds look) {
    auto until = std::chrono::steady_clock::now() + look;
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::yield();
    }
    if (Done()) return;
    std::unique_lock lock(mutex);
    State expected = kPending;
    // A failed exchange means the signal came meanwhile.
    if (state.compare_exchange_strong(expected, kSleeping)) signalled.wait(lock, [&] { return Done(); });
}

void Completion::Signal() {
    State expected = kPending;
    // Not sleeping: the waiter sees the new state itself, and this object is not touched again.
    if (state.compare_exchange_strong(expected, kDone, std::memory_order_acq_rel)) return;
    // Sleeping: the waiter holds the mutex until it sleeps and needs it to wake, so it cannot
    // go on before this unlocks.
    std::lock_guard lock(mutex);
    state.store(kDone, std::memory_order_release);
    signalled.notify_one();
}

}  // namespace server
