// fake_cloud_check: see the header.
#include "platform/fake_cloud_check.h"

namespace platform {

void FakeCloudCheck::CheckAndFixDependencies(DependencyCallback callback) {
    ++checkCount_;
    queue_.Post([callback = std::move(callback), status = status_] { callback(status); });
}

}  // namespace platform
