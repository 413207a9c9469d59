// Missions: the claim (what it pays, in which order, how targets and rewards grow), repeated
// claims while progress stays ahead, and the ready notice with its 30-second quiet time.
#include "game/ui/gorevler_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/operations.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/data/data_manager.h"
#include "game/data/save_data.h"
#include "game/run/audio_manager.h"
#include "game/run/random.h"
#include "game/scoped_instance.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Notes what the claim has done by the time the success sound starts.
class SnapshotAudio : public engine::RecordingAudioBackend {
public:
    // Runs in the middle of a claim, so expectations inside it see the record as it stands at the
    // moment of the sound. Left empty, it is skipped and the sound is only counted.
    std::function<void()> onOneShot;
    int oneShots = 0;
    // The hook fires before the base class records the sound, and the count rises first, so a test
    // without a hook can still tell how many sounds were played.
    void PlayOneShot(engine::AudioSourceId source, const engine::AudioClipPtr& clip, float volume) override {
        ++oneShots;
        if (onOneShot) onOneShot();
        RecordingAudioBackend::PlayOneShot(source, clip, volume);
    }
};

// Builds a small scene with its own record for each test, so claims in one test cannot raise
// targets or balances in another.
class MissionsTest : public ::testing::Test {
protected:
    MissionsTest() {
        // A fixed seed makes the random target raises repeat from run to run. The tests still
        // check ranges rather than exact targets, so a different draw within the bounds also
        // passes.
        Random::Seed(7);
        data.playerData = std::make_unique<SaveData>(NewPlayerSaveData());
        scene.SetAudioBackend(&audio);

        auto& sound = scene.CreateGameObject("Audio");
        auto& manager = sound.AddComponent<audioManager>();
        manager.anases = &sound.AddComponent<engine::AudioSource>();
        manager.success = engine::AudioClip::Silent("success", 0.5f);

        auto& missionsObject = scene.CreateGameObject("Missions");
        missions = &missionsObject.AddComponent<gorevler_manager>();
        for (const char* name : {"Banner", "Badge"})
            missions->gorevcheck_obj.emplace_back(&scene.CreateGameObject(name));
        animation = &scene.CreateGameObject("MissionReward");
        missions->gorev_odul_obj = animation;
        missions->gorev_elmas_obj =
            &scene.CreateGameObject("Diamonds", animation).AddComponent<engine::Text>();

        // The main interface with an open side panel and the first mission row.
        auto& canvas = scene.CreateGameObject("Canvas");
        auto& ui = canvas.AddComponent<UIManager>();
        // Shares its name with the manager's object above. The tests reach both through stored
        // pointers, so the equal names cause no mix-up here.
        sidePanel = &scene.CreateGameObject("Missions", &canvas);
        ui.sol_ui = {sidePanel};
        auto& row = scene.CreateGameObject("Gorev1", &canvas);
        // Only the first row is wired up, so the list texts are checked for the defeat mission
        // alone; the other missions are judged by the record and the claim text.
        ui.Gorev1 = &row;
        amountText = &scene.CreateGameObject("gorev1_amount", &row).AddComponent<engine::Text>();
        rewardText = &scene.CreateGameObject("gorev1_odul", &row).AddComponent<engine::Text>();
        scene.BeginPlay();
        scene.Frame(0.0f);
        // Opened after the start frame, so a claim has an open panel to close and the later check
        // for an inactive panel means something.
        sidePanel->SetActive(true);
    }

    // Refers to the record that the data manager holds. Assigning a new player's record to it
    // replaces the contents in place, and the manager sees the change at once.
    SaveData& record() { return *data.playerData; }
    // Calls the claim by its operation name, the way a name-based binding would. An ok result says
    // only that the operation was found and ran: a refused claim is ok too, so callers must check
    // the balance. A failed assertion leaves this helper, not the calling test.
    void Claim(const std::string& operation) {
        ASSERT_TRUE(engine::OperationRegistry::Instance().Call(*missions, operation, {}).ok) << operation;
    }
    // Half a step of tolerance keeps the frame count right whatever the rounding: 2.25 s at 0.25 s
    // runs nine frames, because a tenth would start at 2.25, past the limit of 2.125.
    void Run(float seconds, float dt = 0.25f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) scene.Frame(dt);
    }
    // Not the opposite of MarkersHidden: with one marker on and the other off both return false,
    // so a half-shown notice fails either check.
    bool MarkersShown() const {
        for (const auto& marker : missions->gorevcheck_obj)
            if (!marker->activeSelf()) return false;
        return true;
    }
    bool MarkersHidden() const {
        for (const auto& marker : missions->gorevcheck_obj)
            if (marker->activeSelf()) return false;
        return true;
    }
    std::string ClaimText() const { return missions->gorev_elmas_obj->text; }

    DataManager data;
    SnapshotAudio audio;
    // Declared after the record and the audio backend, so it is destroyed before them and never
    // outlives the backend it was given.
    engine::Scene scene;
    gorevler_manager* missions = nullptr;
    engine::GameObject* animation = nullptr;
    engine::GameObject* sidePanel = nullptr;
    engine::Text* amountText = nullptr;
    engine::Text* rewardText = nullptr;
    // Last, so it clears the pointer before the members above go.
    game::testing::ScopedInstance<DataManager> dataInstance{data};
};

// ---- the six missions, seen from the record

struct MissionCase {
    // Describes one mission through accessors, so one loop can drive all six although their record
    // fields differ in name and, for play time, in type.
    const char* name;
    const char* claim;
    std::function<void(SaveData&, float)> setProgress;
    std::function<float(const SaveData&)> target;
    std::function<float(const SaveData&)> reward;
    // Smallest and largest raise of the target for one claim, both included. For the defeat
    // mission 200 and 499 turn the first target of 50 into 250 to 549.
    int increaseLow;
    int increaseHigh;
    std::vector<float> paidInTurn;  // rewards of four claims in a row
};

// The order matters: OnlyThePlayTimeMissionNeverNotifies picks out the play time entry by its
// index, 5, so a new entry belongs after it or that index must change.
std::vector<MissionCase> Missions() {
    return {
        {"defeat",
         "Gorev_Defeat_Bitir",
         [](SaveData& r, float v) { r.mission_defeat_enemies_current = v; },
         [](const SaveData& r) { return r.mission_defeat_enemies_max; },
         [](const SaveData& r) { return r.mission_defeat_enemies_odul; },
         200,
         499,
         {1, 2, 3, 3}},
        {"km",
         "Gorev_Km_Bitir",
         [](SaveData& r, float v) { r.mission_km_pass = v; },
         [](const SaveData& r) { return r.mission_km_pass_max; },
         [](const SaveData& r) { return r.mission_km_pass_odul; },
         5000,
         9999,
         {1, 2, 3, 3}},
        {"battle",
         "Gorev_Battle_Bitir",
         [](SaveData& r, float v) { r.mission_battle_win = v; },
         [](const SaveData& r) { return r.mission_battle_win_max; },
         [](const SaveData& r) { return r.mission_battle_win_odul; },
         6,
         19,
         {1, 2, 3, 3}},
        {"spend",
         "Gorev_Spend_Bitir",
         [](SaveData& r, float v) { r.mission_spend_diamond = v; },
         [](const SaveData& r) { return r.mission_spend_diamond_max; },
         [](const SaveData& r) { return r.mission_spend_diamond_odul; },
         150,
         249,
         {5, 5, 5, 5}},
        {"rank",
         "Gorev_Reach_Bitir",
         [](SaveData& r, float v) { r.mission_reach_rank = v; },
         [](const SaveData& r) { return r.mission_reach_rank_max; },
         [](const SaveData& r) { return r.mission_reach_rank_odul; },
         20000,
         44999,
         {1, 2, 3, 3}},
        {"playtime",
         "Gorev_Play_Time_Bitir",
         [](SaveData& r, float v) { r.mission_playtime = v; },
         [](const SaveData& r) { return static_cast<float>(r.mission_playtime_max); },
         [](const SaveData& r) { return static_cast<float>(r.mission_playtime_odul); },
         10,
         19,
         {1, 2, 3, 3}},
    };
}

// ---- claims

TEST_F(MissionsTest, ClaimWritesTextAnimatesPaysRaisesThenRefreshesTheList) {
    // Exactly the starting target, which shows that reaching it is enough and nothing has to
    // exceed it.
    record().mission_defeat_enemies_current = 50;
    // Without this flag the expectations in the hook would pass unseen if the sound never played.
    bool sampled = false;
    audio.onOneShot = [&] {
        sampled = true;
        EXPECT_EQ(ClaimText(), "+1");           // the text comes first
        EXPECT_FALSE(animation->activeSelf());  // the sound, then the animation shows
        EXPECT_EQ(record().diamond, 0.0f);      // paid only after the animation started
        EXPECT_EQ(record().mission_defeat_enemies_odul, 1.0f);
    };
    Claim("Gorev_Defeat_Bitir");
    EXPECT_TRUE(sampled);
    EXPECT_TRUE(animation->activeSelf());
    EXPECT_EQ(record().diamond, 1.0f);
    EXPECT_GE(record().mission_defeat_enemies_max, 250.0f);
    EXPECT_LE(record().mission_defeat_enemies_max, 549.0f);
    // The claim paid the old reward of 1; the grown reward of 2 is for the next claim.
    EXPECT_EQ(record().mission_defeat_enemies_odul, 2.0f);
    EXPECT_EQ(record().mission_defeat_enemies_current, 50.0f);  // progress is never reset
    EXPECT_FALSE(sidePanel->activeSelf());
    // The list is refreshed last: it shows the raised target and the grown reward.
    EXPECT_EQ(amountText->text,
              "50/" + std::to_string(static_cast<int>(record().mission_defeat_enemies_max)));
    EXPECT_EQ(rewardText->text, "2");

    // Brackets the life of the animation: still there after nine frames at 2.25 s, gone two frames
    // later at 2.75 s.
    Run(2.25f);
    EXPECT_TRUE(animation->activeSelf());
    Run(0.5f);
    EXPECT_FALSE(animation->activeSelf());
}

TEST_F(MissionsTest, IncompleteMissionCannotBeClaimed) {
    for (const MissionCase& m : Missions()) {
        SCOPED_TRACE(m.name);
        // One short of the target, the nearest whole value that must still be refused.
        m.setProgress(record(), m.target(record()) - 1.0f);
        const float target = m.target(record());
        Claim(m.claim);
        EXPECT_EQ(record().diamond, 0.0f);
        EXPECT_EQ(m.target(record()), target);
    }
    // Checked after all six refusals, so a single sound, text or animation from any of them fails
    // the test.
    EXPECT_EQ(audio.oneShots, 0);
    EXPECT_FALSE(animation->activeSelf());
    EXPECT_EQ(ClaimText(), "");
}

TEST_F(MissionsTest, RewardsGrowToThreeExceptSpendingAndTargetsRiseWithinBounds) {
    for (const MissionCase& m : Missions()) {
        SCOPED_TRACE(m.name);
        // A fresh record for each mission, because the rewards and the balance left by the
        // previous one would shift the expected payments.
        record() = NewPlayerSaveData();
        m.setProgress(record(), 1e9f);  // stays ahead of every raised target
        for (float expected : m.paidInTurn) {
            const float before = record().diamond;
            const float target = m.target(record());
            Claim(m.claim);
            EXPECT_EQ(record().diamond - before, expected);
            EXPECT_EQ(ClaimText(), "+" + std::to_string(static_cast<int>(expected)));
            const float rise = m.target(record()) - target;
            EXPECT_GE(rise, static_cast<float>(m.increaseLow));
            EXPECT_LE(rise, static_cast<float>(m.increaseHigh));
            // The cast drops any fraction, so the two sides are equal only when the raise is
            // whole.
            EXPECT_EQ(rise, static_cast<float>(static_cast<int>(rise)));  // a whole number
        }
    }
}

TEST_F(MissionsTest, ProgressFarAheadClaimsAgainUntilTheTargetPassesIt) {
    record().mission_spend_diamond = 2000;
    int claims = 0;
    // The cap of 100 ends the loop even if the target stopped growing; the bounds below then
    // report the failure.
    while (record().mission_spend_diamond >= record().mission_spend_diamond_max && claims < 100) {
        Claim("Gorev_Spend_Bitir");
        ++claims;
    }
    // Targets rise by 150 to 249 from 100: from 8 to 13 claims pass 2000.
    EXPECT_GE(claims, 8);
    // With raises of 249, seven claims reach 1843 and the eighth 2092; with raises of 150, twelve
    // reach 1900 and the thirteenth 2050.
    EXPECT_LE(claims, 13);
    EXPECT_EQ(record().diamond, 5.0f * static_cast<float>(claims));
    EXPECT_GT(record().mission_spend_diamond_max, 2000.0f);
    // One claim beyond the loop: the target is now ahead of the progress, so the balance must
    // stay.
    Claim("Gorev_Spend_Bitir");
    EXPECT_EQ(record().diamond, 5.0f * static_cast<float>(claims));
}

TEST_F(MissionsTest, DistanceClaimAtThreeThousandIsNotCompleteAfterwards) {
    // The first target is 1000, so even the smallest raise of 5000 gives 6000, twice this
    // distance. The second claim is therefore refused whatever was drawn.
    record().mission_km_pass = 3000;
    Claim("Gorev_Km_Bitir");
    EXPECT_GE(record().mission_km_pass_max, 6000.0f);
    EXPECT_LE(record().mission_km_pass_max, 10999.0f);
    const float diamonds = record().diamond;
    Claim("Gorev_Km_Bitir");
    EXPECT_EQ(record().diamond, diamonds);
}

// ---- ready notice

TEST_F(MissionsTest, SceneStartHidesMarkersAndAnimation) {
    EXPECT_TRUE(MarkersHidden());
    EXPECT_FALSE(animation->activeSelf());
    EXPECT_FALSE(missions->timer_start);
    // The idle value of the timer. It returns to 30 when a quiet time ends, as the next test
    // checks.
    EXPECT_EQ(missions->timer, 30.0f);
}

TEST_F(MissionsTest, NoticeShowsTwoSecondsAndChecksInTheQuietTimeAreDropped) {
    record().mission_defeat_enemies_current = 50;
    missions->CheckGorev();
    EXPECT_TRUE(MarkersShown());
    EXPECT_EQ(audio.oneShots, 1);
    // Two runs around the two seconds: shown at 1.75 s, hidden at 2.25 s.
    Run(1.75f);
    EXPECT_TRUE(MarkersShown());
    Run(0.5f);
    EXPECT_TRUE(MarkersHidden());

    Run(8.0f);  // 10 s after the notice
    missions->CheckGorev();
    EXPECT_TRUE(MarkersHidden());
    EXPECT_EQ(audio.oneShots, 1);

    Run(21.0f);  // 31 s: the quiet time is over, and the dropped check does not come back
    EXPECT_TRUE(MarkersHidden());
    EXPECT_FALSE(missions->timer_start);
    EXPECT_EQ(missions->timer, 30.0f);
    EXPECT_EQ(audio.oneShots, 1);

    // The mission was never claimed and is still complete, so a new check after the quiet time
    // gives the notice again.
    missions->CheckGorev();
    EXPECT_TRUE(MarkersShown());
    EXPECT_EQ(audio.oneShots, 2);
}

TEST_F(MissionsTest, OnlyThePlayTimeMissionNeverNotifies) {
    const std::vector<MissionCase> all = Missions();
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].name);
        record() = NewPlayerSaveData();
        all[k].setProgress(record(), all[k].target(record()));
        // Ends the quiet time by hand. The 2.5 s run below is far shorter than 30 s, so the
        // previous mission's notice would otherwise swallow this check.
        missions->timer_start = false;
        const int before = audio.oneShots;
        missions->CheckGorev();
        // The sound stands in for the notice here, since each notice plays it once.
        const bool notified = audio.oneShots > before;
        EXPECT_EQ(notified, k != 5);
        EXPECT_EQ(missions->timer_start, k != 5);
        // Lets the two-second notice finish before the next mission is tried.
        Run(2.5f);
    }
}

TEST_F(MissionsTest, NothingCompleteShowsNothing) {
    missions->CheckGorev();
    EXPECT_TRUE(MarkersHidden());
    EXPECT_FALSE(missions->timer_start);
    EXPECT_EQ(audio.oneShots, 0);
}

}  // namespace
}  // namespace game
