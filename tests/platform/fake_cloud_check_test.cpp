// Tests of the fake dependency check.
#include "platform/fake_cloud_check.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks that the fake dependency check holds its answer until the queue is drained and then gives
// the status chosen beforehand.
TEST(FakeCloudCheckTest, AnswersTheChosenStatusOnDrain) {
    engine::MainThreadQueue queue;
    FakeCloudCheck check(queue);
    for (DependencyStatus status :
         {DependencyStatus::Available, DependencyStatus::UnavailableUpdaterequired}) {
        check.SetStatus(status);
        // Declared afresh in each pass, so the first status cannot be mistaken for the second
        // answer.
        std::optional<DependencyStatus> answer;
        check.CheckAndFixDependencies([&](DependencyStatus s) { answer = s; });
        EXPECT_FALSE(answer.has_value());
        queue.Drain();
        EXPECT_EQ(answer, status);
    }
    EXPECT_EQ(check.CheckCount(), 2);
}

}  // namespace
}  // namespace platform
