// Car_Select: the garage. So far the equipped car's bonuses that the car statistics read, and
// the refresh the load calls.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class Car_Select : public engine::ComponentOf<Car_Select> {
public:
    static constexpr std::string_view kTypeName = "Car_Select";
    static inline Car_Select* instance = nullptr;

    float temporary_attack = 0.0f;
    float temporary_defense = 0.0f;
    float temporary_health = 0.0f;
    float temporary_bullet = 0.0f;

    void Butun_Verileri_Tekrar_Guncelle();

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<Car_Select>& ops) {
        ops.Add("Butun_Verileri_Tekrar_Guncelle", &Car_Select::Butun_Verileri_Tekrar_Guncelle);
    }
};

}  // namespace game
