// Rehber: the guided tour for a new player. So far the check routine that the load starts.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "engine/routine.h"

namespace game {

class Rehber : public engine::ComponentOf<Rehber> {
public:
    static constexpr std::string_view kTypeName = "Rehber";
    static inline Rehber* instance = nullptr;

    engine::Routine Kontrol();
    void Rehber_Kontrol() { StartRoutine(Kontrol()); }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<Rehber>& ops) {
        ops.Add("Rehber_Kontrol", &Rehber::Rehber_Kontrol);
    }
};

}  // namespace game
