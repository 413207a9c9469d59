// The one-shot signal between threads: every waiter returns once signalled, whether it was
// still looking, had gone to sleep or was between the two when the signal came.
#include "server/storage/completion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace server {
namespace {

using std::chrono::microseconds;

// A group of threads whose state outlives the test: a waiter that never returns is left
// behind (detached) once the deadline passes, so a lost signal fails the test instead of
// hanging it.
class WaiterGroup {
public:
    // Starts `count` threads, each running `wait(i)` and then counting itself as returned.
    WaiterGroup(int count, std::function<void(int)> wait) : state_(std::make_shared<State>()) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([state = state_, wait, i] {
                wait(i);
                ++state->returned;
            });
        }
    }
    ~WaiterGroup() {
        for (auto& thread : threads_) thread.detach();
    }
    // Every thread returned before the deadline (then they are joined); false once it passed.
    bool AllReturnWithin(std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (state_->returned.load() < static_cast<int>(threads_.size())) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto& thread : threads_) thread.join();
        threads_.clear();
        return true;
    }
    int returned() const { return state_->returned.load(); }

private:
    struct State {
        std::atomic<int> returned = 0;
    };
    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

constexpr std::chrono::seconds kDeadline{30};

TEST(Completion, EveryWaiterReturnsOnceSignalledWhileLookingOrAsleep) {
    // A look of 0 sleeps at once; a long look is still looking when the signal comes; the
    // middle ones meet the signal around the moment they give up.  Each waiter frees its
    // completion as soon as it returns, as a queued write does: a signaller still touching it
    // then is a use after free.
    for (microseconds look : {microseconds(0), microseconds(20), microseconds(200), microseconds(1000000)}) {
        constexpr int kWaiters = 64;
        // Shared with the waiters, which may outlive this loop when one is stuck.
        auto published = std::make_shared<std::vector<std::atomic<Completion*>>>(kWaiters);
        WaiterGroup waiters(kWaiters, [published, look](int i) {
            auto completion = std::make_unique<Completion>();
            (*published)[i] = completion.get();
            completion->Wait(look);
            completion.reset();
        });
        for (int i = 0; i < kWaiters; ++i) {
            while (!(*published)[i].load()) std::this_thread::yield();
            if (i % 2) std::this_thread::sleep_for(microseconds(i));
            (*published)[i].load()->Signal();
        }
        ASSERT_TRUE(waiters.AllReturnWithin(kDeadline))
            << "look " << look.count() << " us: " << waiters.returned() << " of " << kWaiters << " returned";
    }
}

TEST(Completion, ASignalBeforeTheWaitIsNotLost) {
    auto completion = std::make_shared<Completion>();
    completion->Signal();
    WaiterGroup waiter(1, [completion](int) { completion->Wait(microseconds(0)); });
    EXPECT_TRUE(waiter.AllReturnWithin(kDeadline));
}

}  // namespace
}  // namespace server
