// Tests of AdMobRewardedAd over the fake advertising service: the load at scene start, the
// show through the offer's watch button, the reward only through the earned callback, load
// and show failures, and the fresh advertisement after each show.
#include "game/account/admob_rewarded_ad.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/widgets.h"
#include "game/run/specials_world.h"

namespace game {
namespace {

using testing::SpecialsWorld;

constexpr std::string_view kNotReady = "Rewarded Ad henüz hazır değil.";

class AdMobRewardedAdTest : public ::testing::Test {
protected:
    // Opens the offer the way the advertisement pickup does and presses its watch button.
    void Watch() {
        world.specials->Reklam_Ac();
        ASSERT_TRUE(world.scene.Find("Canvas/ReklamOffer/Watch")->GetComponent<engine::Button>()->Click());
    }
    bool Logged(std::string_view text) const { return log.Contains(text); }

    engine::CaptureSink log;
    SpecialsWorld world;
    AdMobRewardedAd& ad = *world.parts.rewardedAd;
};

TEST_F(AdMobRewardedAdTest, LoadsOnceAtSceneStartForTheConfiguredUnit) {
    world.Begin();
    EXPECT_EQ(world.ads.InitializeCount(), 1);
    EXPECT_EQ(world.ads.LoadCount(), 1);
    EXPECT_EQ(world.ads.LastUnitId(), "unit-under-test");
    EXPECT_FALSE(ad.rewardedAd.has_value());  // the completion comes on a later frame

    world.Run(0.2f);
    EXPECT_TRUE(ad.rewardedAd.has_value());
    EXPECT_TRUE(Logged("Rewarded Ad Yüklendi!"));
    EXPECT_EQ(world.ads.LoadCount(), 1);
}

TEST_F(AdMobRewardedAdTest, ShowBeforeTheLoadCompletesOnlyLogs) {
    world.Begin();
    Watch();
    EXPECT_TRUE(Logged(kNotReady));
    EXPECT_EQ(world.ads.ShowCount(), 0);
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 1);
    EXPECT_TRUE(world.OfferShown());
}

TEST_F(AdMobRewardedAdTest, LoadFailureIsLoggedAndEveryLaterShowIsNotReady) {
    world.ads.SetLoadFails(true);
    world.Begin();
    world.Run(0.2f);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        engine::CaptureSink::Line{engine::LogLevel::Error, "Reklam yüklenemedi: No fill."}),
              lines.end());
    EXPECT_FALSE(ad.rewardedAd.has_value());

    log.Clear();
    Watch();
    world.Run(0.2f);
    EXPECT_TRUE(Logged(kNotReady));
    EXPECT_EQ(world.ads.ShowCount(), 0);
    EXPECT_EQ(world.ads.LoadCount(), 1);  // no retry
}

TEST_F(AdMobRewardedAdTest, EarnedRewardLogsThenStartsTheDoubledCoins) {
    world.ads.SetReward({2.5, "gems"});
    world.Begin();
    world.Run(0.2f);
    log.Clear();
    Watch();
    world.Run(0.2f);

    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Ödül verildi: 2.5 gems");
    EXPECT_EQ(lines[1].text, "Oyuncuya ödül verildi!");
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 2);
    EXPECT_EQ(world.InformationLine(), "You will earn 2x Coins more from Zombies");
    EXPECT_FALSE(world.OfferShown());
}

// ---- how a show ends

struct ShowCase {
    const char* name;
    bool closedEarly;
    bool showFails;
    int multiplier;  // extra_coin_from_click_reklam afterwards
    int loads;       // a shown advertisement is replaced by a fresh one
};

class AdMobRewardedAdShowTest : public AdMobRewardedAdTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(AdMobRewardedAdShowTest, RewardComesOnlyThroughTheEarnedCallback) {
    const ShowCase& c = GetParam();
    world.ads.SetClosedEarly(c.closedEarly);
    world.ads.SetShowFails(c.showFails);
    world.Begin();
    world.Run(0.2f);
    Watch();
    world.Run(0.2f);

    EXPECT_EQ(world.ads.ShowCount(), 1);
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, c.multiplier);
    EXPECT_EQ(Logged("Oyuncuya ödül verildi!"), c.multiplier == 2);
    EXPECT_EQ(world.OfferShown(), c.multiplier == 1);  // the offer stays until a reward
    EXPECT_EQ(world.ads.LoadCount(), c.loads);
    EXPECT_TRUE(ad.rewardedAd.has_value());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AdMobRewardedAdShowTest,
                         ::testing::Values(ShowCase{"WatchedToTheEnd", false, false, 2, 2},
                                           ShowCase{"ClosedEarly", true, false, 1, 2},
                                           ShowCase{"ShowFailed", false, true, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMobRewardedAdTest, OfferWorksAgainAfterAShow) {
    world.Begin();
    world.Run(0.2f);
    Watch();
    world.Run(0.2f);
    world.zombies->extra_coin_from_click_reklam = 1;

    Watch();
    world.Run(0.2f);
    EXPECT_EQ(world.ads.ShowCount(), 2);
    EXPECT_EQ(world.zombies->extra_coin_from_click_reklam, 2);
}

}  // namespace
}  // namespace game
