// CarFeatures: the player's car statistics (attack, health, defense, bullets per volley) from the
// record, the equipped car's bonuses and the pickup's bullet bonus; drives the car along the
// road and plays the level-up flash.
#pragma once

#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "game/instance_component.h"
#include "game/run/timed_copy.h"  // the level-up flash; also reached through here by car_health and kalkan

namespace game {

class CarFeatures : public InstanceComponent<CarFeatures> {
public:
    static constexpr std::string_view kTypeName = "CarFeatures";
    static constexpr float kDriveSpeed = 5.0f;  // units per second along +z
    static constexpr float kLevelUpEffectLifetime = 2.0f;

    engine::Ref<engine::GameObject> Car_Level_Up_Particle;  // template
    bool stop_everything = false;                           // true while a battle holds the car

    // Each is 0 while no record is in place.
    float Calculate_All_Attack_Void();
    float Calculate_All_Health_Void();
    float Calculate_All_Defense_Void();
    float Calculate_All_Bullet_Void();
    float Calculate_Enemy_All_Attack_Void(float damage, float temporary_attack, float damage2x);

    void Stop_Everything();
    void Start_Everything();
    void CarLevelUpEffect();

    void Awake() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<CarFeatures>& ops);
};

}  // namespace game
