// The one-shot signal between threads: every waiter returns once signalled, whether it was
// still looking, had gone to sleep or was between the two when the signal came.
#include "server/storage/completion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace server {
namespace {

using std::chrono::microseconds;

TEST(Completion, EveryWaiterReturnsOnceSignalledWhileLookingOrAsleep) {
    // A look of 0 sleeps at once; a long look is still looking when the signal comes; the
    // middle ones meet the signal around the moment they give up.  Each waiter frees its
    // completion as soon as it returns, as a queued write does: a signaller still touching it
    // then is a use after free.
    for (microseconds look : {microseconds(0), microseconds(20), microseconds(200), microseconds(1000000)}) {
        constexpr int kWaiters = 64;
        std::vector<std::atomic<Completion*>> published(kWaiters);
        std::atomic<int> returned = 0;
        std::vector<std::thread> waiters;
        for (int i = 0; i < kWaiters; ++i) {
            waiters.emplace_back([&, i] {
                auto completion = std::make_unique<Completion>();
                published[i] = completion.get();
                completion->Wait(look);
                completion.reset();
                ++returned;
            });
        }
        for (int i = 0; i < kWaiters; ++i) {
            while (!published[i].load()) std::this_thread::yield();
            if (i % 2) std::this_thread::sleep_for(microseconds(i));
            published[i].load()->Signal();
        }
        for (auto& waiter : waiters) waiter.join();
        EXPECT_EQ(returned.load(), kWaiters) << "look " << look.count() << " us";
    }
}

TEST(Completion, ASignalBeforeTheWaitIsNotLost) {
    Completion completion;
    completion.Signal();
    completion.Wait(microseconds(0));  // returns at once
    SUCCEED();
}

}  // namespace
}  // namespace server
