// CarFeatures: see the header.
#include "game/run/car_features.h"

#include "engine/scene.h"
#include "engine/transform.h"
#include "game/data/data_manager.h"
#include "game/garage/car_select.h"
#include "game/run/automatic_attack.h"

namespace game {

namespace {

// The equipped car's bonuses; zero while there is no garage.
struct CarBonuses {
    float attack = 0.0f;
    float health = 0.0f;
    float defense = 0.0f;
    float bullet = 0.0f;
};

// Read from the garage on each call, so a change of car shows in the next calculation. The braces
// fill CarBonuses by position: their order has to follow the order of its fields.
CarBonuses Bonuses() {
    const Car_Select* garage = Car_Select::instance;
    if (garage == nullptr) return {};
    return {garage->temporary_attack, garage->temporary_health, garage->temporary_defense,
            garage->temporary_bullet};
}

}  // namespace

// ---- statistics

float CarFeatures::Calculate_All_Attack_Void() {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return 0.0f;
    // The multiplier covers the car's bonus as well as the recorded damage.
    return Calculate_Enemy_All_Attack_Void(record->Damage, Bonuses().attack, record->Damage2x);
}

float CarFeatures::Calculate_All_Health_Void() {
    const SaveData* record = LiveRecord();
    // A plain sum; Damage2x plays no part in health or defense.
    return record == nullptr ? 0.0f : record->Health + Bonuses().health;
}

float CarFeatures::Calculate_All_Defense_Void() {
    const SaveData* record = LiveRecord();
    return record == nullptr ? 0.0f : record->Defense + Bonuses().defense;
}

float CarFeatures::Calculate_All_Bullet_Void() {
    const SaveData* record = LiveRecord();
    if (record == nullptr) return 0.0f;
    // The pickup's bonus lives on the weapon, so without a weapon it counts as zero and the other
    // two parts still add up.
    const int pickup =
        AutomaticAttack::instance != nullptr ? AutomaticAttack::instance->extra_bullet_from_click : 0;
    const float sum = record->Bullet_Multiple + Bonuses().bullet;
    // Any fraction is kept here and rounded up by the firing loop in AutomaticAttack: 1.5 from the
    // record, 1 from the car and 2 from the pickup give 4.5, which fires five bullets.
    return sum + static_cast<float>(pickup);
}

// Works on its arguments alone and needs no record, so it can serve figures other than the
// player's. For example, damage 10, bonus 5 and multiplier 2 give 30.
float CarFeatures::Calculate_Enemy_All_Attack_Void(float damage, float temporary_attack, float damage2x) {
    const float sum = damage + temporary_attack;
    return sum * damage2x;
}

// ---- battle hold and effects

void CarFeatures::Stop_Everything() {
    // Only the driving in Update looks at this flag within the class; the statistics can still be
    // calculated while the car is held.
    stop_everything = true;
}
void CarFeatures::Start_Everything() {
    stop_everything = false;
}

void CarFeatures::CarLevelUpEffect() {
    // The flash is placed one unit above the car's origin with no rotation, whichever way the car
    // faces.
    PlaceTimedCopy(scene(), Car_Level_Up_Particle, transform().position() + engine::Vec3{0.0f, 1.0f, 0.0f},
                   engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}, kLevelUpEffectLifetime, &gameObject());
}

// ---- lifecycle

void CarFeatures::Awake() {
    // An override replaces the base version, so the base Awake has to be called explicitly.
    InstanceComponent::Awake();
    // Overwrites whatever value the field had before, so the car starts out driving.
    stop_everything = false;
}

void CarFeatures::Update() {
    if (stop_everything) return;
    // World space keeps the car moving along +z even if it is turned. Scaling by the frame time
    // makes the speed independent of the frame rate: 0.02 seconds moves it 0.1 units.
    transform().Translate(engine::Vec3{0.0f, 0.0f, kDriveSpeed * scene().time().deltaTime()},
                          engine::Space::World);
}

// The calculations are bound directly, since they take and return plain floats, unlike the
// weapon's operations, which need text forms.
void CarFeatures::RegisterOperations(engine::OperationBinder<CarFeatures>& ops) {
    ops.Add("Calculate_All_Attack_Void", &CarFeatures::Calculate_All_Attack_Void);
    ops.Add("Calculate_All_Health_Void", &CarFeatures::Calculate_All_Health_Void);
    ops.Add("Calculate_All_Defense_Void", &CarFeatures::Calculate_All_Defense_Void);
    ops.Add("Calculate_All_Bullet_Void", &CarFeatures::Calculate_All_Bullet_Void);
    ops.Add("Calculate_Enemy_All_Attack_Void", &CarFeatures::Calculate_Enemy_All_Attack_Void);
    ops.Add("Stop_Everything", &CarFeatures::Stop_Everything);
    ops.Add("Start_Everything", &CarFeatures::Start_Everything);
    ops.Add("CarLevelUpEffect", &CarFeatures::CarLevelUpEffect);
}

}  // namespace game
