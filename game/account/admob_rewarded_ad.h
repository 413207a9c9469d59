// AdMobRewardedAd: prepares a rewarded advertisement when the scene starts, shows it when the
// player asks (the offer panel's watch button), and hands an earned reward over to
// RandomSpecials. A fresh advertisement is loaded each time a shown one closes, so the offer
// works again on the next advertisement pickup.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "platform/rewarded_ads.h"

namespace game {

class AdMobRewardedAd : public engine::ComponentOf<AdMobRewardedAd> {
public:
    static constexpr std::string_view kTypeName = "AdMobRewardedAd";

    std::optional<platform::RewardedAd> rewardedAd;  // none until a load has succeeded
    std::string adUnitId;  // from the settings when the scene starts, unless set already

    void ShowRewardedAd();
    void LoadRewardedAd();
    void HandleUserEarnedReward(const platform::AdReward& reward);
    void GiveReward();

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<AdMobRewardedAd>& ops);

private:
    platform::RewardedAds* Service() const;
    void HandleAdClosed(const std::optional<platform::Error>& error);
};

}  // namespace game
