// AdMobRewardedAd: see the header.
#include "game/account/admob_rewarded_ad.h"

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/config/config.h"
#include "game/data/number_forms.h"
#include "game/run/random_specials.h"

namespace game {

// Loads a rewarded advertisement at start, shows it on request and passes the earned reward on to
// RandomSpecials. Loading and showing finish in callbacks from the platform service, which store
// the advertisement, give the reward or load the next one. The three operations registered here
// can be called by name, so a widget binding can start them. Without the service, loading does
// nothing and showing only logs.
void AdMobRewardedAd::RegisterOperations(engine::OperationBinder<AdMobRewardedAd>& ops) {
    ops.Add("ShowRewardedAd", &AdMobRewardedAd::ShowRewardedAd);
    ops.Add("LoadRewardedAd", &AdMobRewardedAd::LoadRewardedAd);
    ops.Add("GiveReward", &AdMobRewardedAd::GiveReward);
}

platform::RewardedAds* AdMobRewardedAd::Service() const {
    return scene().GetService<platform::RewardedAds>();
}

// Initialises the service (its completion does nothing) and loads without waiting for it.
void AdMobRewardedAd::Start() {
    // An ad unit set on the component beforehand wins over the one in the config.
    if (const auto* config = scene().GetService<Config>(); config != nullptr && adUnitId.empty())
        adUnitId = config->adUnitId;
    platform::RewardedAds* ads = Service();
    if (ads == nullptr) {
        engine::Log::Warning("Rewarded ad service is missing; no advertisement will load.");
        return;
    }
    ads->Initialize([] {});
    LoadRewardedAd();
}

void AdMobRewardedAd::LoadRewardedAd() {
    platform::RewardedAds* ads = Service();
    if (ads == nullptr) return;
    // The callback holds a Ref, not this, because the component may be gone by the time loading
    // ends.
    ads->Load(adUnitId, [self = engine::Ref<AdMobRewardedAd>(this)](platform::AdLoadResult result) {
        if (!self) return;
        // On an error, the advertisement held from an earlier load stays in place.
        if (result.error) {
            engine::Log::Error("Reklam yüklenemedi: " + result.error->message);
            return;
        }
        if (!result.ad) return;
        self->rewardedAd = std::move(result.ad);
        engine::Log::Info("Rewarded Ad Yüklendi!");
    });
}

void AdMobRewardedAd::ShowRewardedAd() {
    platform::RewardedAds* ads = Service();
    // Also covers a press that comes before the first load has finished.
    if (ads == nullptr || !rewardedAd) {
        engine::Log::Info("Rewarded Ad henüz hazır değil.");
        return;
    }
    const engine::Ref<AdMobRewardedAd> self(this);
    ads->Show(
        *rewardedAd,
        [self](const platform::AdReward& reward) {
            if (self) self->HandleUserEarnedReward(reward);
        },
        [self](const std::optional<platform::Error>& error) {
            if (self) self->HandleAdClosed(error);
        });
}

void AdMobRewardedAd::HandleUserEarnedReward(const platform::AdReward& reward) {
    engine::Log::Info("Ödül verildi: " + GeneralForm(reward.amount) + " " + reward.type);
    // The amount and type are only logged; what the player gets is decided in GiveReward.
    GiveReward();
}

void AdMobRewardedAd::GiveReward() {
    engine::Log::Info("Oyuncuya ödül verildi!");
    // With no RandomSpecials instance, nothing is granted beyond the log line.
    if (RandomSpecials::instance != nullptr) RandomSpecials::instance->Reklam_Oduller();
}

// A shown advertisement is spent: load the next one so the offer works again. One that could
// not be shown at all stays, and the failure is logged.
void AdMobRewardedAd::HandleAdClosed(const std::optional<platform::Error>& error) {
    if (error) {
        engine::Log::Error("Rewarded ad could not be shown: " + error->message);
        return;
    }
    LoadRewardedAd();
}

}  // namespace game
