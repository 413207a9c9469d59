// fake_cloud_check: CloudCheck answering a status a test chooses.
#pragma once

#include "engine/main_thread_queue.h"
#include "platform/cloud_check.h"

namespace platform {

// Answers dependency checks with a status chosen beforehand. The status is captured when the check
// is requested, so a later SetStatus affects only later checks, and the count rises before the
// callback runs.
class FakeCloudCheck : public CloudCheck {
public:
    explicit FakeCloudCheck(engine::MainThreadQueue& queue) : queue_(queue) {}

    void SetStatus(DependencyStatus status) { status_ = status; }
    void CheckAndFixDependencies(DependencyCallback callback) override;
    int CheckCount() const { return checkCount_; }

private:
    engine::MainThreadQueue& queue_;
    DependencyStatus status_ = DependencyStatus::Available;
    int checkCount_ = 0;
};

}  // namespace platform
