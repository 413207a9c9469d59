// CarHealth: see the header.
#include "game/run/car_health.h"

#include <string>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/battle/battle_area.h"
#include "game/run/car_features.h"

namespace game {

// Keeps the car's health and shows it on a slider. Start hides the bar; Max_Health_Guncelle shows
// it and loads health and defense from CarFeatures, so it has to run before the first DamageTaken,
// which divides by that defense. Each hit then lowers Car_Health, refreshes the bar through
// Guncelle and, at zero or below, reports the loss to BattleArea.
void CarHealth::ShowSlider(bool shown) {
    if (engine::Slider* bar = health_Slider.Get()) bar->gameObject().SetActive(shown);
}

void CarHealth::Max_Health_Guncelle() {
    ShowSlider(true);
    if (CarFeatures* stats = CarFeatures::instance) {
        Car_Health = stats->Calculate_All_Health_Void();
        Car_Defense = stats->Calculate_All_Defense_Void();
    }
    if (engine::Slider* bar = health_Slider.Get()) {
        // Maximum and value get the same number, so the bar starts full.
        bar->maxValue = Car_Health;
        bar->SetValue(Car_Health);
    }
}

void CarHealth::OffSlider() {
    ShowSlider(false);
}

void CarHealth::Guncelle() {
    if (engine::Slider* bar = health_Slider.Get()) bar->SetValue(Car_Health);
}

void CarHealth::DamageTaken(float TakenDamage) {
    BattleArea* arena = BattleArea::instance;
    // Leaving here skips both the effect and the subtraction, so health stays as it was when the
    // battle ended.
    if (arena != nullptr && arena->is_battle_end) {
        engine::Log::Info(kBattleEndedLog);
        return;
    }
    PlaceTimedCopy(scene(), bloodeffect, transform().position() + engine::Vec3{0.0f, 0.0f, -2.0f},
                   engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}, kBloodEffectLifetime);
    // Defense divides the damage: with Car_Defense 4, a hit of 20 takes 5 health.
    Car_Health = Car_Health - TakenDamage / Car_Defense;
    Guncelle();
    if (Car_Health <= 0.0f && arena != nullptr) arena->Send_Notif(BattleArea::kBattleLost);
}

void CarHealth::Start() {
    OffSlider();
}

void CarHealth::RegisterOperations(engine::OperationBinder<CarHealth>& ops) {
    ops.Add("Max_Health_Guncelle", &CarHealth::Max_Health_Guncelle);
    ops.Add("OffSlider", &CarHealth::OffSlider);
    ops.Add("Guncelle", &CarHealth::Guncelle);
    ops.Add("DamageTaken", &CarHealth::DamageTaken);
}

}  // namespace game
