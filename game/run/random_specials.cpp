// RandomSpecials: see the header.
#include "game/run/random_specials.h"

#include <array>

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/run/automatic_attack.h"
#include "game/run/random.h"
#include "game/run/zombie_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Runs two independent countdowns that place pickups at random points, one for ordinary bonuses
// and one for advertisement offers. Tapped pickups come back in through `which` and Information_Ac
// for the text line, or through Reklam_Ac for the offer panel. Ordinary boosts end when the next
// ordinary pickup is due, while the advertisement's coin multiplier has a countdown of its own.
// The order of this table matters: kFlags in ozellik_click.cpp and kAdRewardWhich refer to its
// entries by index.
constexpr std::array<std::string_view, 17> kInformationTexts = {
    "2 Zombies Appeared!",
    "5 Zombies Appeared!",
    "10 Zombies Appeared!",
    "You will earn +50 Coins more from Zombies.",
    "You will earn +100 Coins more from Zombies.",
    "You will earn +200 Coins more from Zombies.",
    "You will gain +200 Rank more from zombies.",
    "You will gain +500 Rank more from zombies.",
    "You will gain +1000 Rank more from zombies.",
    "Your km speed has increased by 1 times.",
    "Your km speed has increased by 2 times.",
    "Your km speed has increased by 3 times.",
    "You gained +1 Bullet Amount.",
    "You gained +3 Bullet Amount.",
    "You gained +6 Bullet Amount.",
    "You will earn 2x Coins more from Zombies",
    "5 Boss Zombies Appeared!",
};

// Index of the 2x coins line, counted from 0.
constexpr int kAdRewardWhich = 15;
// Spawn points give only their position; their rotation is not used.
constexpr engine::Quat kDefaultOrientation{1.0f, 0.0f, 0.0f, 0.0f};

// The gate of both cycles: signed in with the record in place, and the tutorial finished.
bool CyclesOpen() {
    if (FirebaseLogin::instance == nullptr || !FirebaseLogin::instance->onaylandi) return false;
    const SaveData* record = LiveRecord();
    // Rehber sets this field to 5 when the tour ends, which opens the cycles.
    return record != nullptr && record->rehber > 0.0f;
}

// A copy of a template drawn uniformly, at a point drawn uniformly (independently of it).
void PlaceOne(engine::Scene& scene, const std::vector<engine::Ref<engine::GameObject>>& templates,
              const std::vector<engine::Ref<engine::GameObject>>& points) {
    // Random::Range gives 0 for an empty list, and index 0 would then be out of bounds.
    if (templates.empty() || points.empty()) return;
    const engine::GameObject* original = templates[Random::Range(static_cast<int>(templates.size()))].Get();
    const engine::GameObject* point = points[Random::Range(static_cast<int>(points.size()))].Get();
    // An unset entry means nothing is placed this time; the callers restart their timers all the
    // same.
    if (original == nullptr || point == nullptr) return;
    scene.Instantiate(*original, point->transform().position(), kDefaultOrientation);
}

void SetText(engine::GameObject& object, std::string_view text) {
    if (auto* label = object.GetComponent<engine::Text>()) label->text = std::string(text);
}

}  // namespace

// ---- lifecycle

void RandomSpecials::RegisterOperations(engine::OperationBinder<RandomSpecials>& ops) {
    ops.Add("Information_Ac", &RandomSpecials::Information_Ac);
    ops.Add("RandomObj", &RandomSpecials::RandomObj);
    ops.Add("RandomObj_Reklam", &RandomSpecials::RandomObj_Reklam);
    ops.Add("Reklam_Ac", &RandomSpecials::Reklam_Ac);
    ops.Add("Reklam_Kapama", &RandomSpecials::Reklam_Kapama);
    ops.Add("Reklam_Oduller", &RandomSpecials::Reklam_Oduller);
}

void RandomSpecials::Awake() {
    InstanceComponent::Awake();
    if (auto* line = Information_text.Get()) {
        SetText(*line, "");
        line->SetActive(false);
    }
    Reklam_Kapama();
    // Both timers are public fields, so whatever they held before Awake is replaced here.
    timer = kFirstPickupSeconds;
    timer_reklam = kFirstAdPickupSeconds;
}

std::string_view RandomSpecials::InformationText(int which) {
    if (which < 0 || which >= static_cast<int>(kInformationTexts.size())) return {};
    return kInformationTexts[static_cast<std::size_t>(which)];
}

// ---- the two cycles

void RandomSpecials::Update() {
    const float dt = scene().time().deltaTime();
    // Runs before the gate, so the doubled coins expire even while the cycles are closed.
    TickAdBoost(dt);
    // Both timers stand still while the gate is closed, so a new player's first 5 and 10 seconds
    // count only after the tour.
    if (!CyclesOpen()) return;

    if (timer >= 0.0f) {
        timer -= dt;
    } else {
        // Boosts last from the tap to this point, not for a fixed time: a pickup tapped 8 seconds
        // after it was placed boosts for about 12.
        EndRunningBoosts();
        RandomObj();
    }

    if (timer_reklam >= 0.0f) timer_reklam -= dt;
    // Checked after the subtraction, so this pickup appears in the frame its timer runs out; the
    // ordinary one waits for the next frame.
    if (timer_reklam <= 0.0f) RandomObj_Reklam();
}

// Leaves extra_coin_from_click_reklam alone, since TickAdBoost ends that one.
void RandomSpecials::EndRunningBoosts() {
    if (auto* zombies = ZombieManager::instance) {
        zombies->extra_coin_from_click = 0;
        zombies->extra_rank_from_click = 0;
    }
    if (auto* ui = UIManager::instance) ui->extra_km_from_click = 0;
    if (auto* weapon = AutomaticAttack::instance) weapon->extra_bullet_from_click = 0;
}

void RandomSpecials::RandomObj() {
    // Restarting the timer here also delays the next automatic pickup when RandomObj is called as
    // an operation.
    timer = kPickupSeconds;
    PlaceOne(scene(), RandomOzellikler, spawnPos);
}

void RandomSpecials::RandomObj_Reklam() {
    PlaceOne(scene(), RandomOzellikler_reklam, spawnPos_reklam);
    timer_reklam = kAdPickupSeconds;
}

// ---- information line

void RandomSpecials::Information_Ac() {
    StartRoutine(InformationShow());
}

engine::Routine RandomSpecials::InformationShow() {
    if (auto* line = Information_text.Get()) {
        line->SetActive(true);
        SetText(*line, InformationText(static_cast<int>(which)));
    }
    co_await engine::WaitSeconds{kInformationSeconds};
    // Looked up again because the object may have gone during the wait.
    if (auto* line = Information_text.Get()) {
        SetText(*line, "");
        line->SetActive(false);
    }
}

// ---- advertisement offer

void RandomSpecials::Reklam_Ac() {
    if (auto* panel = reklam_ac_obj.Get()) panel->SetActive(true);
}

void RandomSpecials::Reklam_Kapama() {
    if (auto* panel = reklam_ac_obj.Get()) panel->SetActive(false);
}

void RandomSpecials::Reklam_Oduller() {
    // Replaces the number left by the last pickup, so the line announces the doubled coins.
    which = static_cast<float>(kAdRewardWhich);
    Information_Ac();
    if (auto* zombies = ZombieManager::instance) zombies->extra_coin_from_click_reklam = kAdCoinMultiplier;
    // Set, not added: a second reward with 25 seconds left brings the boost back to 60, not to 85.
    adBoostLeft_ = kAdBoostSeconds;
    Reklam_Kapama();
}

// The doubled coins run on game time from the reward, then the multiplier is 1 again.
void RandomSpecials::TickAdBoost(float dt) {
    // With no boost running nothing is written, so the multiplier is put back to 1 once, in the
    // frame the time runs out.
    if (adBoostLeft_ <= 0.0f) return;
    adBoostLeft_ -= dt;
    if (adBoostLeft_ > 0.0f) return;
    // Drops the overshoot of the last frame, so adBoostSecondsLeft reports 0 and not a small
    // negative number.
    adBoostLeft_ = 0.0f;
    if (auto* zombies = ZombieManager::instance) zombies->extra_coin_from_click_reklam = 1;
}

}  // namespace game
