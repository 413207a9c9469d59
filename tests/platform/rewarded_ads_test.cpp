// Tests of the rewarded advertising services: the fake's switchable outcomes, and the local
// stand-in's overlay that rewards only an advertisement watched to the end.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/fake_rewarded_ads.h"
#include "platform/local_rewarded_ads.h"

namespace platform {
namespace {

// What the callbacks of one load and one show delivered.
struct Outcome {
    std::optional<AdLoadResult> load;
    std::optional<AdReward> earned;
    // The outer optional tells whether the close callback came at all, the inner one whether it
    // carried an error.
    std::optional<std::optional<Error>> closed;
    std::string order;  // "e" for earned, "c" for closed, in the order they came
};

// The callback keeps a reference to the outcome, so it must outlive the drain or frame that
// delivers the load.
void LoadAndKeep(RewardedAds& ads, Outcome& out, const std::string& unit = "unit") {
    ads.Load(unit, [&out](AdLoadResult result) { out.load = std::move(result); });
}

// Both callbacks append to one string, so "ec" means the reward came before the close and "c"
// alone means nothing was earned.
void ShowAndRecord(RewardedAds& ads, const RewardedAd& ad, Outcome& out) {
    ads.Show(
        ad,
        [&out](const AdReward& reward) {
            out.earned = reward;
            out.order += 'e';
        },
        [&out](std::optional<Error> error) {
            out.closed = std::move(error);
            out.order += 'c';
        });
}

// ---- fake

struct FakeCase {
    // Used as the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique.
    const char* name;
    bool loadFails;
    bool showFails;
    bool closedEarly;
    const char* order;  // callbacks of the show; "" when there was nothing to show
    bool closedWithError;
};

class FakeRewardedAdsTest : public ::testing::TestWithParam<FakeCase> {};

TEST_P(FakeRewardedAdsTest, OutcomesFollowTheSwitchesAndComeOnDrain) {
    const FakeCase& c = GetParam();
    engine::MainThreadQueue queue;
    FakeRewardedAds ads(queue);
    ads.SetLoadFails(c.loadFails);
    ads.SetShowFails(c.showFails);
    ads.SetClosedEarly(c.closedEarly);

    Outcome out;
    LoadAndKeep(ads, out);
    EXPECT_FALSE(out.load.has_value());
    queue.Drain();
    ASSERT_TRUE(out.load.has_value());
    EXPECT_EQ(out.load->ad.has_value(), !c.loadFails);
    EXPECT_EQ(out.load->error.has_value(), c.loadFails);
    // A failed load leaves no advertisement to pass on, and the dereference below needs one.
    if (c.loadFails) return;

    ShowAndRecord(ads, *out.load->ad, out);
    EXPECT_EQ(out.order, "");
    queue.Drain();
    EXPECT_EQ(out.order, c.order);
    ASSERT_TRUE(out.closed.has_value());
    EXPECT_EQ(out.closed->has_value(), c.closedWithError);
}

// Closing early and failing to show both give "c". Only the error flag tells them apart, since
// leaving early is not a failure.
INSTANTIATE_TEST_SUITE_P(Switches, FakeRewardedAdsTest,
                         ::testing::Values(FakeCase{"Watched", false, false, false, "ec", false},
                                           FakeCase{"ClosedEarly", false, false, true, "c", false},
                                           FakeCase{"ShowFails", false, true, false, "c", true},
                                           FakeCase{"LoadFails", true, false, false, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FakeRewardedAdsSingleTest, AnAdvertisementIsShownOnce) {
    engine::MainThreadQueue queue;
    FakeRewardedAds ads(queue);
    Outcome loaded, first, second;
    LoadAndKeep(ads, loaded, "unit-7");
    queue.Drain();
    EXPECT_EQ(ads.LastUnitId(), "unit-7");
    ShowAndRecord(ads, *loaded.load->ad, first);
    // Both shows are requested before the drain, so the second must be refused even though the
    // first has not yet reported anything.
    ShowAndRecord(ads, *loaded.load->ad, second);
    queue.Drain();
    EXPECT_EQ(first.order, "ec");
    EXPECT_EQ(second.order, "c");
    EXPECT_TRUE(second.closed->has_value());
}

// ---- local stand-in

class LocalRewardedAdsTest : public ::testing::Test {
protected:
    LocalRewardedAdsTest() {
        auto& overlay = scene.CreateGameObject("AdOverlay");
        countdown = &scene.CreateGameObject("Countdown", &overlay).AddComponent<engine::Text>();
        ads = &scene.CreateGameObject("RewardedAds").AddComponent<LocalRewardedAds>();
        ads->adSeconds = 5.0f;
        ads->overlay = &overlay;
        ads->countdownText = countdown;
        // Play begins only after the fields are set, so the component starts with its overlay and
        // countdown text in place.
        scene.BeginPlay();
    }

    RewardedAd LoadOne() {
        Outcome out;
        LoadAndKeep(*ads, out);
        // A frame of zero length delivers the load without using up any time. It must run before
        // the return because the callback refers to the local outcome.
        scene.Frame(0.0f);
        return *out.load->ad;
    }
    void Run(float seconds, float dt = 0.25f) {
        // The half-step margin keeps rounding from adding or losing a frame: 2.25 seconds at 0.25
        // gives a limit of 2.125 and so nine frames.
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }
    bool OverlayShown() const { return ads->overlay->activeSelf(); }

    engine::Scene scene;
    // The scene owns both components. These pointers are valid only as long as it lives.
    engine::Text* countdown = nullptr;
    LocalRewardedAds* ads = nullptr;
};

TEST_F(LocalRewardedAdsTest, WatchedToTheEndRewardsThenCloses) {
    EXPECT_FALSE(OverlayShown());
    Outcome out;
    ShowAndRecord(*ads, LoadOne(), out);
    EXPECT_TRUE(ads->playing());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(countdown->text, "Reward in 5 s");

    Run(2.25f);
    // After 2.25 of 5 seconds 2.75 remain, and the countdown rounds up to 3.
    EXPECT_EQ(countdown->text, "Reward in 3 s");
    EXPECT_EQ(out.order, "");
    // This brings the total to 5.25 seconds, one frame past the end.
    Run(3.0f);
    EXPECT_FALSE(ads->playing());
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(out.order, "ec");
    EXPECT_EQ(out.earned->type, ads->reward.type);
}

TEST_F(LocalRewardedAdsTest, RunsOnRealTimeWhateverTheTimeScale) {
    // With scaled time the 5.5 seconds below would count as only 1.1, and the advertisement would
    // not finish.
    scene.time().SetTimeScale(0.2f);
    Outcome out;
    ShowAndRecord(*ads, LoadOne(), out);
    Run(5.5f);
    EXPECT_EQ(out.order, "ec");
}

TEST_F(LocalRewardedAdsTest, ClosingBeforeTheEndEarnsNothing) {
    Outcome out;
    ShowAndRecord(*ads, LoadOne(), out);
    Run(4.5f);
    engine::OperationRegistry::Instance().Call(*ads, "Close", {});  // the overlay's close button
    // The total passes the full 5 seconds, so a countdown still running after the close would show
    // up as a late reward.
    Run(2.0f);
    EXPECT_EQ(out.order, "c");
    EXPECT_FALSE(out.closed->has_value());
    EXPECT_FALSE(OverlayShown());
}

TEST_F(LocalRewardedAdsTest, RefusesASpentAdvertisementAndASecondShowWhilePlaying) {
    const RewardedAd ad = LoadOne();
    // A second, unused advertisement is needed so that its refusal is due to the one playing and
    // not to being spent.
    const RewardedAd other = LoadOne();
    Outcome first, whilePlaying, spent;
    ShowAndRecord(*ads, ad, first);
    ShowAndRecord(*ads, other, whilePlaying);
    Run(6.0f);
    // The first show is over by now, so only the spent advertisement can be the reason for this
    // refusal.
    ShowAndRecord(*ads, ad, spent);
    scene.Frame(0.0f);
    EXPECT_EQ(first.order, "ec");
    // The first operand checks that the close callback came before its content is read.
    EXPECT_TRUE(whilePlaying.closed && whilePlaying.closed->has_value());
    EXPECT_TRUE(spent.closed && spent.closed->has_value());
    EXPECT_FALSE(ads->playing());
}

TEST_F(LocalRewardedAdsTest, LoadWithoutAUnitFails) {
    Outcome out;
    // The empty unit is passed explicitly because the helper's default is a usable one.
    LoadAndKeep(*ads, out, "");
    scene.Frame(0.0f);
    ASSERT_TRUE(out.load.has_value());
    EXPECT_FALSE(out.load->ad.has_value());
    ASSERT_TRUE(out.load->error.has_value());
    EXPECT_FALSE(out.load->error->message.empty());
}

}  // namespace
}  // namespace platform
