// gorevler_manager: see the header.
#include "game/ui/gorevler_manager.h"

#include <cstdint>
#include <string>

#include "engine/scene.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/data/save_data.h"
#include "game/run/audio_manager.h"
#include "game/run/random.h"
#include "game/ui/ui_manager.h"

namespace game {

// One mission: its record fields and the bounds of the target increase on a claim (a whole
// number drawn uniformly, both bounds included).
template <class Number>
struct MissionFields {
    // A float for every mission, even where Number is an integer, which is why Complete converts
    // the target before comparing.
    float SaveData::*progress;
    Number SaveData::*target;
    Number SaveData::*reward;
    int increaseLow;
    int increaseHigh;
};

namespace {

using FloatMission = MissionFields<float>;
constexpr FloatMission kDefeat{&SaveData::mission_defeat_enemies_current,
                               &SaveData::mission_defeat_enemies_max, &SaveData::mission_defeat_enemies_odul,
                               200, 499};
constexpr FloatMission kKm{&SaveData::mission_km_pass, &SaveData::mission_km_pass_max,
                           &SaveData::mission_km_pass_odul, 5000, 9999};
constexpr FloatMission kBattle{&SaveData::mission_battle_win, &SaveData::mission_battle_win_max,
                               &SaveData::mission_battle_win_odul, 6, 19};
constexpr FloatMission kSpend{&SaveData::mission_spend_diamond, &SaveData::mission_spend_diamond_max,
                              &SaveData::mission_spend_diamond_odul, 150, 249};
constexpr FloatMission kReach{&SaveData::mission_reach_rank, &SaveData::mission_reach_rank_max,
                              &SaveData::mission_reach_rank_odul, 20000, 44999};
// Its target and reward are 32-bit integers, making it a different type from FloatMission, so it
// cannot be an element of kNotifying.
constexpr MissionFields<std::int32_t> kPlayTime{&SaveData::mission_playtime, &SaveData::mission_playtime_max,
                                                &SaveData::mission_playtime_odul, 10, 19};
// The missions whose completion raises the ready notice: all but the play-time mission.
constexpr FloatMission kNotifying[] = {kDefeat, kKm, kBattle, kSpend, kReach};

template <class Number>
bool Complete(const SaveData& record, const MissionFields<Number>& mission) {
    // Reaching the target exactly counts: progress 500 against a target of 500 is complete.
    return record.*mission.progress >= static_cast<float>(record.*mission.target);
}

constexpr float kCloseEverySidePanel = 5.0f;

void PlaySuccess() {
    if (audioManager::instance != nullptr) audioManager::instance->SuccessCalistir();
}

}  // namespace

// ---- lifecycle

void gorevler_manager::Start() {
    // Hides the animation and markers whatever state the scene left them in, and starts with no
    // quiet time running, so the first ready notice can come at once.
    if (engine::GameObject* anim = gorev_odul_obj.Get()) anim->SetActive(false);
    SetMarkersShown(false);
    timer_start = false;
    timer = kQuietSeconds;
}

void gorevler_manager::Update() {
    if (!timer_start) return;
    // Counts down only while timer_start is set. On reaching zero the flag clears, which lets
    // CheckGorev raise a notice again, and the timer is refilled for the next one.
    if (timer >= 0.0f) timer -= scene().time().deltaTime();
    if (timer <= 0.0f) {
        timer_start = false;
        timer = kQuietSeconds;
    }
}

// ---- claims

template <class Number>
void gorevler_manager::Claim(const MissionFields<Number>& mission) {
    SaveData* record = LiveRecord();
    // Completion is checked again here, so a press on the claim button of an unfinished mission
    // changes nothing.
    if (record == nullptr || !Complete(*record, mission)) return;
    Number& target = record->*mission.target;
    Number& reward = record->*mission.reward;
    // Written before the reward grows below, so the animation shows the amount paid by this claim.
    if (engine::Text* text = gorev_elmas_obj.Get()) text->text = "+" + GeneralForm(reward);
    StartRoutine(GorevBittiAnim());
    record->diamond += static_cast<float>(reward);
    // Range receives the number of possible increases: for kDefeat 499 - 200 + 1 = 300, giving 200
    // to 499. Progress is not reset, so a target of 500 moves to between 700 and 999 and earlier
    // progress still counts towards it.
    target += static_cast<Number>(mission.increaseLow +
                                  Random::Range(mission.increaseHigh - mission.increaseLow + 1));
    // Tests the reward just paid: 1 grows to 2 and 2 to 3, while 3 is above the cap and stays.
    if (static_cast<float>(reward) <= kRewardCap) reward += 1;
    // Comes last so that the list is redrawn from the new target and reward.
    if (UIManager::instance != nullptr) UIManager::instance->Gorevler_UI_Duzenle();
}

void gorevler_manager::Gorev_Defeat_Bitir() {
    Claim(kDefeat);
}
void gorevler_manager::Gorev_Km_Bitir() {
    Claim(kKm);
}
void gorevler_manager::Gorev_Battle_Bitir() {
    Claim(kBattle);
}
void gorevler_manager::Gorev_Spend_Bitir() {
    Claim(kSpend);
}
void gorevler_manager::Gorev_Reach_Bitir() {
    Claim(kReach);
}
void gorevler_manager::Gorev_Play_Time_Bitir() {
    Claim(kPlayTime);
}

engine::Routine gorevler_manager::GorevBittiAnim() {
    PlaySuccess();
    if (UIManager::instance != nullptr) UIManager::instance->SOL_UI_KONTROL(kCloseEverySidePanel);
    if (engine::GameObject* anim = gorev_odul_obj.Get()) anim->SetActive(true);
    co_await engine::WaitSeconds{kClaimAnimSeconds};
    // The reference is resolved again after the wait, in case the object went away in the
    // meantime.
    if (engine::GameObject* anim = gorev_odul_obj.Get()) anim->SetActive(false);
}

// ---- ready notice

void gorevler_manager::CheckGorev() {
    const SaveData* r = LiveRecord();
    // The quiet time blocks only the notice; claims do not look at timer_start.
    if (r == nullptr || timer_start) return;
    bool anyComplete = false;
    for (const FloatMission& mission : kNotifying) anyComplete = anyComplete || Complete(*r, mission);
    if (anyComplete) StartRoutine(GorevCheckNum());
}

engine::Routine gorevler_manager::GorevCheckNum() {
    // Set before the wait so that further CheckGorev calls are turned away while the markers show.
    // Update then counts the 30 seconds, which include the 2 seconds of the notice.
    timer_start = true;
    PlaySuccess();
    SetMarkersShown(true);
    co_await engine::WaitSeconds{kReadyNoticeSeconds};
    SetMarkersShown(false);
}

void gorevler_manager::SetMarkersShown(bool shown) {
    // Unset markers are skipped, so the list may have gaps.
    for (const auto& marker : gorevcheck_obj)
        if (engine::GameObject* object = marker.Get()) object->SetActive(shown);
}

void gorevler_manager::RegisterOperations(engine::OperationBinder<gorevler_manager>& ops) {
    // Button bindings refer to operations by these strings, so a renamed entry needs the same
    // change in the bindings that use it.
    ops.Add("Gorev_Defeat_Bitir", &gorevler_manager::Gorev_Defeat_Bitir);
    ops.Add("Gorev_Km_Bitir", &gorevler_manager::Gorev_Km_Bitir);
    ops.Add("Gorev_Battle_Bitir", &gorevler_manager::Gorev_Battle_Bitir);
    ops.Add("Gorev_Spend_Bitir", &gorevler_manager::Gorev_Spend_Bitir);
    ops.Add("Gorev_Reach_Bitir", &gorevler_manager::Gorev_Reach_Bitir);
    ops.Add("Gorev_Play_Time_Bitir", &gorevler_manager::Gorev_Play_Time_Bitir);
    ops.Add("CheckGorev", &gorevler_manager::CheckGorev);
}

}  // namespace game
