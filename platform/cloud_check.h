// cloud_check: the check that the online services can be used before anything signs in.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The enumerator's own name, e.g. "UnavailableOther".
std::string_view DependencyStatusName(DependencyStatus status);

using DependencyCallback = std::function<void(DependencyStatus)>;

class CloudCheck {
public:
    virtual ~CloudCheck() = default;
    virtual void CheckAndFixDependencies(DependencyCallback callback) = 0;
};

}  // namespace platform
