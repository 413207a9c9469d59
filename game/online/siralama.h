// Sıralama: the ranking. So far the score upload that every save starts.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class Sıralama : public engine::ComponentOf<Sıralama> {
public:
    static constexpr std::string_view kTypeName = "Sıralama";
    static inline Sıralama* instance = nullptr;

    void New_Score_Update();

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<Sıralama>& ops) {
        ops.Add("New_Score_Update", &Sıralama::New_Score_Update);
    }
};

}  // namespace game
