// ZombieClass: damage, death and its pay-out, removal without reward, the shrink at the end,
// and the health bar and name label.
#include "game/run/zombie_class.h"

#include <algorithm>
#include <vector>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "game/battle/battle_area.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/run/audio_manager.h"
#include "game/ui/gorevler_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Takes hits on a zombie or opponent car and carries it to its end. A hit enters through
// DamageTaken, which lowers Health, redraws the bar and label, then picks an ending: Die pays the
// record, while RemoveWithoutReward only marks the zombie dead. Both finish in EndBody, which
// turns the body into a shrinking trigger and schedules removal. The zombie_IsDead flag and the
// tag carry the dead state to the chase and the spawner.
constexpr float kLifetimeSeconds = 20.0f;
constexpr float kBloodEffectSeconds = 0.5f;
constexpr float kDeadEffectSeconds = 1.0f;
constexpr float kRemovalAfterDeathSeconds = 2.0f;
constexpr float kShrinkSeconds = 1.0f;
constexpr float kShrinkFactor = 0.5f;
constexpr engine::Vec3 kBloodOffset{0.0f, 1.0f, -3.0f};
constexpr engine::Vec3 kDeadOffset{0.0f, 0.0f, -1.5f};
constexpr std::string_view kOverlayChildName = "Canvas";
constexpr std::string_view kBattleEndedLog = "[CAR 2] : battle has ended, it doesn't take damage anymore.";
constexpr std::size_t kShortestShownName = 4;

// Characters of a UTF-8 text (code points, not bytes), so a Turkish name counts as it reads.
std::size_t CharacterCount(std::string_view text) {
    // UTF-8 continuation bytes have the bit pattern 10xxxxxx and are skipped, so only the first
    // byte of a character counts. "Işık" has 6 bytes but 4 characters and is shown; "Ali" has 3
    // and is not.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

}  // namespace

// ---- lifecycle

void ZombieClass::Awake() {
    is_dead_from_another_obj = false;
    zombie_IsDead = false;
    First_health = Health;
    if (engine::GameObject* label = Coin_Notification.Get()) label->SetActive(false);
    HealthBarSet();
}

// Covers removals that bypass both endings, such as the lifetime running out or the road being
// cleared.
void ZombieClass::OnDestroy() {
    zombie_IsDead = true;
}

// ---- health bar and label

void ZombieClass::HealthBarSet() {
    // Takes the present Health as a full bar, so Health needs its starting value first. Guncelle
    // later moves only the value and leaves the maximum alone.
    if (engine::Slider* bar = healthbar.Get()) {
        bar->maxValue = Health;
        bar->SetValue(Health);
    }
}

void ZombieClass::ShowCarName() {
    if (CharacterCount(car_name) < kShortestShownName) return;
    if (engine::Text* label = name_text.Get()) label->text = car_name;
}

void ZombieClass::Guncelle() {
    if (engine::Slider* bar = healthbar.Get()) bar->SetValue(Health);
    ShowCarName();
}

void ZombieClass::FirstHealtTakeFor_enemy() {
    First_health = Health;
}

void ZombieClass::Destroy_Automatically() {
    scene().Destroy(gameObject(), kLifetimeSeconds);
}

// ---- rewards

void ZombieClass::TotalUpdates() {
    // Without a record both totals keep their former values. Example: coin_2x 2, Given_Gold 10,
    // increase 5, click bonus 3 and reklam factor 2 give 2 * (10 + 5 + 3) * 2 = 72.
    const SaveData* record = LiveRecord();
    if (record == nullptr) return;
    // 32-bit floats throughout, in the order of the formula.
    Total_Gold =
        record->coin_2x *
        (Given_Gold + record->Coin_Increase_From_Monster + static_cast<float>(extra_coin_from_click)) *
        static_cast<float>(extra_coin_from_click_reklam);
    // The reklam factor multiplies gold only, never the score.
    Total_score =
        record->score_2x * (Given_score + record->skorbonus + static_cast<float>(extra_rank_from_click));
}

// ---- damage

void ZombieClass::DamageTaken(float TakenDamage) {
    PlaceEffect(bloodeffect, kBloodOffset, kBloodEffectSeconds);
    if (!is_car) {
        Health -= TakenDamage;
    } else if (BattleArea::instance != nullptr && BattleArea::instance->is_battle_end) {
        // Health stays as it is, but the refresh and the checks for an ending below still run.
        engine::Log::Info(kBattleEndedLog);
    } else {
        // A hit of 30 against a Defense of 2 costs the car 15 Health.
        Health -= TakenDamage / Defense;
    }
    Guncelle();
    if (Health <= 0.0f) Die();
    if (is_dead_from_another_obj) RemoveWithoutReward();
}

void ZombieClass::Destroy_Enemy_Car() {
    // The flag must be set before the zero hit: with Health above zero that hit skips Die, and the
    // flag alone leads to removal without pay.
    is_dead_from_another_obj = true;
    DamageTaken(0.0f);
}

void ZombieClass::Die() {
    if (audioManager::instance != nullptr) audioManager::instance->PatlamaCalistir();

    // Must come before the label and the pay-out, which both read the totals it computes.
    TotalUpdates();
    if (engine::Text* label = Coin_Text.Get()) label->text = "+" + GeneralForm(Total_Gold);

    if (SaveData* record = LiveRecord()) {
        record->mission_defeat_enemies_current += 1.0f;
        record->Coin += Total_Gold;
        record->character_score += Total_score;
        record->mission_reach_rank += Total_score;
    }
    // The screen and the missions are refreshed after the record has changed, so they can see the
    // new amounts.
    if (UIManager::instance != nullptr) UIManager::instance->UIGuncelle();
    if (gorevler_manager::instance != nullptr) gorevler_manager::instance->CheckGorev();

    if (engine::GameObject* label = Coin_Notification.Get()) label->SetActive(true);
    zombie_IsDead = true;
    // Losing the enemy tag takes the body out of the spawner's road count and its clearing, so the
    // shrink can finish.
    gameObject().SetTag(kTagDead);

    PlaceEffect(deadeffect, kDeadOffset, kDeadEffectSeconds);
    EndBody();
    if (is_car && BattleArea::instance != nullptr) BattleArea::instance->Send_Notif(BattleArea::kBattleWon);
}

void ZombieClass::RemoveWithoutReward() {
    zombie_IsDead = true;
    gameObject().SetTag(kTagDead);
    EndBody();
}

void ZombieClass::EndBody() {
    for (engine::Transform* child : transform().children())
        if (child->gameObject().name() == kOverlayChildName) child->gameObject().SetActive(false);

    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) scene().Destroy(*body);
    engine::Collider* collider = nullptr;
    if (is_car)
        collider = gameObject().GetComponent<engine::BoxCollider>();
    else
        collider = gameObject().GetComponent<engine::CapsuleCollider>();
    // As a trigger the body no longer blocks others while it shrinks.
    if (collider != nullptr) collider->isTrigger = true;

    StartRoutine(ShrinkOverTime(kShrinkSeconds));
    // The shrink removes the object itself after about 1 s; this later removal also covers a
    // routine that doesn't reach its end.
    scene().Destroy(gameObject(), kRemovalAfterDeathSeconds);
}

void ZombieClass::PlaceEffect(const engine::Ref<engine::GameObject>& effect, engine::Vec3 offset,
                              float lifetime) {
    const engine::GameObject* original = effect.Get();
    if (original == nullptr) return;
    // The offset is added along world axes, so it does not turn with the zombie.
    engine::GameObject& copy =
        scene().Instantiate(*original, transform().position() + offset, engine::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    scene().Destroy(copy, lifetime);
}

engine::Routine ZombieClass::ShrinkOverTime(float duration) {
    const engine::Vec3 start = transform().localScale();
    const engine::Vec3 end = start * kShrinkFactor;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // From scale 1 over 1 s, 0.5 s elapsed gives t = 0.5 and a scale of 0.75.
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        transform().SetLocalScale(start + (end - start) * t);
        elapsed += scene().time().deltaTime();
        co_await engine::NextFrame{};
    }
    // The last frame can overshoot the duration, so the exact end scale is set here; a duration of
    // zero comes straight here.
    transform().SetLocalScale(end);
    scene().Destroy(gameObject());
}

void ZombieClass::RegisterOperations(engine::OperationBinder<ZombieClass>& ops) {
    ops.Add("DamageTaken", &ZombieClass::DamageTaken);
    ops.Add("Destroy_Enemy_Car", &ZombieClass::Destroy_Enemy_Car);
    ops.Add("TotalUpdates", &ZombieClass::TotalUpdates);
    ops.Add("HealthBarSet", &ZombieClass::HealthBarSet);
    ops.Add("Guncelle", &ZombieClass::Guncelle);
    ops.Add("FirstHealtTakeFor_enemy", &ZombieClass::FirstHealtTakeFor_enemy);
    ops.Add("Destroy_Automatically", &ZombieClass::Destroy_Automatically);
}

}  // namespace game
