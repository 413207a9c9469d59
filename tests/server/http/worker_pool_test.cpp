// The front's worker pool: no job is lost, whether the workers are busy, looking or asleep.
#include "server/http/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace server {
namespace {

TEST(WorkerPool, EveryJobPostedRunsOnceBeforeJoinReturns) {
    struct Case {
        int workers;
        int posters;
        bool pauses;  // between posts, so the workers fall asleep in between
    } cases[] = {{1, 1, false}, {4, 4, false}, {3, 2, true}};
    for (const Case& c : cases) {
        std::atomic<int> ran{0};
        constexpr int kPerPoster = 500;
        {
            WorkerPool pool(c.workers);
            std::vector<std::thread> posters;
            for (int p = 0; p < c.posters; ++p) {
                posters.emplace_back([&] {
                    for (int i = 0; i < kPerPoster; ++i) {
                        pool.Post([&ran] { ran++; });
                        if (c.pauses && i % 50 == 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                });
            }
            for (auto& poster : posters) poster.join();
            pool.Join();
            EXPECT_EQ(ran.load(), c.posters * kPerPoster) << c.workers << " workers";
        }
    }
}

}  // namespace
}  // namespace server
