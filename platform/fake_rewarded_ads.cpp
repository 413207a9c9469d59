// fake_rewarded_ads: see the header.
#include "platform/fake_rewarded_ads.h"

namespace platform {

// Decides load and show results at the call and posts the callbacks. A successful load records its
// id as unshown, and a show that goes ahead uses that id up, so each loaded ad plays once.
void FakeRewardedAds::Initialize(AdInitCallback callback) {
    ++initializeCount_;
    queue_.Post([callback = std::move(callback)] {
        // An empty callback is accepted here, since calling an empty std::function throws.
        if (callback) callback();
    });
}

void FakeRewardedAds::Load(const std::string& unitId, AdLoadCallback callback) {
    ++loadCount_;
    lastUnitId_ = unitId;
    AdLoadResult result;
    if (loadFails_) {
        result.error = Error{"FakeAdLoadError", "No fill.", {}};
    } else {
        result.ad = RewardedAd{nextId_++, unitId};
        unshown_.insert(result.ad->id);
    }
    queue_.Post([callback = std::move(callback), result = std::move(result)]() mutable {
        callback(std::move(result));
    });
}

void FakeRewardedAds::Show(const RewardedAd& ad, AdEarnedCallback onEarned, AdClosedCallback onClosed) {
    ++showCount_;
    // When showFails_ is set the erase is skipped, so the ad can still be shown later. Otherwise
    // erase returns 0 for an id already used or never issued.
    if (showFails_ || unshown_.erase(ad.id) == 0) {
        const char* why =
            showFails_ ? "The ad could not be shown." : "The ad was already shown or never loaded.";
        queue_.Post(
            [onClosed = std::move(onClosed), error = Error{"FakeAdShowError", why, {}}] { onClosed(error); });
        return;
    }
    if (!closedEarly_) {
        queue_.Post([onEarned = std::move(onEarned), reward = reward_] { onEarned(reward); });
    }
    // Posted after the reward, so earning precedes closing. An early close reports no error, only
    // the missing reward.
    queue_.Post([onClosed = std::move(onClosed)] { onClosed(std::nullopt); });
}

}  // namespace platform
