// rewarded_ads: the rewarded advertising service: initialise, load an advertisement for a unit
// id, show it with an earned-reward callback and a closed callback. Every completion is posted
// to the frame thread's queue, never run inside the call that started it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

// A loaded advertisement. The service that issued it knows it by `id`; an id of 0 is no ad.
struct RewardedAd {
    std::uint64_t id = 0;
    std::string unitId;
};

// What watching an advertisement to the end earns.
struct AdReward {
    double amount = 0.0;
    std::string type;
};

// Either the advertisement or the reason it could not be loaded.
struct AdLoadResult {
    std::optional<RewardedAd> ad;
    std::optional<Error> error;
};

using AdInitCallback = std::function<void()>;
using AdLoadCallback = std::function<void(AdLoadResult)>;
using AdEarnedCallback = std::function<void(const AdReward&)>;
// Called once when a show is over: no error when the advertisement was shown and closed (with
// or without a reward), an error when it could not be shown at all.
using AdClosedCallback = std::function<void(std::optional<Error>)>;

class RewardedAds {
public:
    virtual ~RewardedAds() = default;
    virtual void Initialize(AdInitCallback callback) = 0;
    virtual void Load(const std::string& unitId, AdLoadCallback callback) = 0;
    // An advertisement is shown once; showing it again fails through `onClosed`. When the
    // player watches to the end, `onEarned` comes before `onClosed`.
    virtual void Show(const RewardedAd& ad, AdEarnedCallback onEarned, AdClosedCallback onClosed) = 0;
};

}  // namespace platform
