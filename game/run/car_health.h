// CarHealth: the player's car health during a versus battle, its health bar, and the report of
// the loss to the arena.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "engine/widgets.h"

namespace game {

class CarHealth : public engine::ComponentOf<CarHealth> {
public:
    static constexpr std::string_view kTypeName = "CarHealth";
    static constexpr float kBloodEffectLifetime = 0.5f;
    static constexpr std::string_view kBattleEndedLog =
        "[CAR 1] : battle has ended, it doesn't take damage anymore.";

    engine::Ref<engine::GameObject> bloodeffect;  // template
    float Car_Health = 0.0f;
    float Car_Defense = 0.0f;  // divisor of incoming damage
    engine::Ref<engine::Slider> health_Slider;

    void Max_Health_Guncelle();
    void OffSlider();
    void Guncelle();
    void DamageTaken(float TakenDamage);

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<CarHealth>& ops);

private:
    void ShowSlider(bool shown);
};

}  // namespace game
