// local_rewarded_ads: see the header.
#include "platform/local_rewarded_ads.h"

#include <cmath>

#include "engine/scene.h"

namespace platform {

namespace {
constexpr std::string_view kErrorType = "LocalAdError";
}

void LocalRewardedAds::RegisterOperations(engine::OperationBinder<LocalRewardedAds>& ops) {
    ops.Add("Close", &LocalRewardedAds::Close);
}

void LocalRewardedAds::Awake() {
    ShowOverlay(false);
}

void LocalRewardedAds::Initialize(AdInitCallback callback) {
    // Posting keeps the callback out of this call; the lambda holds only the callback, so it does
    // not depend on this object when it runs.
    scene().completions().Post([callback = std::move(callback)] {
        if (callback) callback();
    });
}

void LocalRewardedAds::Load(const std::string& unitId, AdLoadCallback callback) {
    AdLoadResult result;
    if (unitId.empty()) {
        result.error = Error{std::string(kErrorType), "No ad unit id is set.", {}};
    } else {
        // Ids start at 1 and grow, so a default RewardedAd with id 0 is never in unshown_ and Show
        // refuses it.
        result.ad = RewardedAd{nextId_++, unitId};
        unshown_.insert(result.ad->id);
    }
    scene().completions().Post([callback = std::move(callback), result = std::move(result)]() mutable {
        callback(std::move(result));
    });
}

void LocalRewardedAds::Show(const RewardedAd& ad, AdEarnedCallback onEarned, AdClosedCallback onClosed) {
    // This test comes before the erase, so an ad refused because another is playing stays in
    // unshown_ and can be shown later.
    if (playing_) return FailShow(std::move(onClosed), "Another ad is showing.");
    // Erasing marks the ad as used at the start of the show; closing it early does not make it
    // showable again.
    if (unshown_.erase(ad.id) == 0)
        return FailShow(std::move(onClosed), "The ad was already shown or never loaded.");
    playing_ = true;
    secondsLeft_ = adSeconds;
    onEarned_ = std::move(onEarned);
    onClosed_ = std::move(onClosed);
    ShowOverlay(true);
    RefreshCountdown();
}

void LocalRewardedAds::Close() {
    if (playing_) Finish(false);
}

// Advertisements run on real time: the tutorial's slow motion does not lengthen them.
void LocalRewardedAds::Update() {
    if (!playing_) return;
    secondsLeft_ -= scene().time().unscaledDeltaTime();
    // Reaching zero is the only path that earns the reward. The return skips the countdown text,
    // since the overlay is already hidden.
    if (secondsLeft_ <= 0.0f) {
        secondsLeft_ = 0.0f;
        Finish(true);
        return;
    }
    RefreshCountdown();
}

// Shared end of a show, from Update with a reward and from Close without one. playing_ is cleared
// first, so a further Close does nothing.
void LocalRewardedAds::Finish(bool earned) {
    playing_ = false;
    ShowOverlay(false);
    auto& queue = scene().completions();
    // Posted before onClosed_ so the reward arrives first. The lambda copies the reward as it is
    // now, so later edits to the field do not change it.
    if (earned && onEarned_)
        queue.Post([onEarned = std::move(onEarned_), reward = reward] { onEarned(reward); });
    if (onClosed_) queue.Post([onClosed = std::move(onClosed_)] { onClosed(std::nullopt); });
    // A moved-from std::function has an unspecified state, and an unearned onEarned_ was not moved
    // at all, so both are emptied explicitly.
    onEarned_ = nullptr;
    onClosed_ = nullptr;
}

// Reports through the queue without touching playing_ or the stored callbacks, so a refused show
// leaves a running one undisturbed.
void LocalRewardedAds::FailShow(AdClosedCallback onClosed, std::string message) {
    scene().completions().Post(
        [onClosed = std::move(onClosed), error = Error{std::string(kErrorType), std::move(message), {}}] {
            if (onClosed) onClosed(error);
        });
}

void LocalRewardedAds::ShowOverlay(bool shown) {
    if (auto* panel = overlay.Get()) panel->SetActive(shown);
}

void LocalRewardedAds::RefreshCountdown() {
    // Rounding up keeps the text from reaching 0 while time remains: 2.95 seconds left reads as 3,
    // and 0.2 reads as 1.
    if (auto* text = countdownText.Get())
        text->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft_))) + " s";
}

}  // namespace platform
