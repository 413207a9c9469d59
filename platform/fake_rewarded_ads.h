// fake_rewarded_ads: RewardedAds for tests, with switchable failures: the load fails, the show
// fails, or the player closes the advertisement before the end (no reward).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/main_thread_queue.h"
#include "platform/rewarded_ads.h"

namespace platform {

class FakeRewardedAds : public RewardedAds {
public:
    explicit FakeRewardedAds(engine::MainThreadQueue& queue) : queue_(queue) {}

    void SetLoadFails(bool fails) { loadFails_ = fails; }
    void SetShowFails(bool fails) { showFails_ = fails; }
    void SetClosedEarly(bool closedEarly) { closedEarly_ = closedEarly; }
    void SetReward(AdReward reward) { reward_ = std::move(reward); }

    int InitializeCount() const { return initializeCount_; }
    int LoadCount() const { return loadCount_; }
    int ShowCount() const { return showCount_; }
    const std::string& LastUnitId() const { return lastUnitId_; }

    void Initialize(AdInitCallback callback) override;
    void Load(const std::string& unitId, AdLoadCallback callback) override;
    void Show(const RewardedAd& ad, AdEarnedCallback onEarned, AdClosedCallback onClosed) override;

private:
    engine::MainThreadQueue& queue_;
    bool loadFails_ = false;
    bool showFails_ = false;
    bool closedEarly_ = false;
    AdReward reward_{10.0, "coins"};
    int initializeCount_ = 0;
    int loadCount_ = 0;
    int showCount_ = 0;
    std::string lastUnitId_;
    std::uint64_t nextId_ = 1;
    std::set<std::uint64_t> unshown_;  // loaded and not yet shown
};

}  // namespace platform
