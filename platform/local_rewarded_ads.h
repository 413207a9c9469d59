// local_rewarded_ads: the rewarded advertising stand-in the game runs with. It lives on a scene
// object: a show puts its overlay panel up for `adSeconds` of real time with a countdown text,
// and rewards only when the countdown runs out; Close (the overlay's close button) before
// that ends the advertisement without a reward. The state is public (playing, seconds left)
// for the console and the client. Completions go through the scene's completion queue.
//
// Kept on an object that stays active (not on the overlay itself, which is hidden while no
// advertisement plays), and registered as the scene's RewardedAds service.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/widgets.h"
#include "platform/rewarded_ads.h"

namespace platform {

class LocalRewardedAds : public engine::ComponentOf<LocalRewardedAds>, public RewardedAds {
public:
    static constexpr std::string_view kTypeName = "LocalRewardedAds";

    float adSeconds = 5.0f;                   // length of one advertisement, real seconds
    AdReward reward{10.0, "coins"};           // what watching to the end earns
    engine::Ref<engine::GameObject> overlay;  // shown while an advertisement plays
    engine::Ref<engine::Text> countdownText;  // "Reward in 3 s" while it plays

    bool playing() const { return playing_; }
    float secondsLeft() const { return secondsLeft_; }
    // Ends the advertisement that plays; before the end of the countdown nothing is earned.
    void Close();

    void Initialize(AdInitCallback callback) override;
    void Load(const std::string& unitId, AdLoadCallback callback) override;
    void Show(const RewardedAd& ad, AdEarnedCallback onEarned, AdClosedCallback onClosed) override;

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<LocalRewardedAds>& ops);

private:
    void Finish(bool earned);
    void ShowOverlay(bool shown);
    void RefreshCountdown();
    void FailShow(AdClosedCallback onClosed, std::string message);

    bool playing_ = false;
    float secondsLeft_ = 0.0f;
    AdEarnedCallback onEarned_;
    AdClosedCallback onClosed_;
    std::uint64_t nextId_ = 1;
    std::set<std::uint64_t> unshown_;  // loaded and not yet shown
};

}  // namespace platform
