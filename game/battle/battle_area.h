// BattleArea: the versus arena. So far the two facts the idle run asks of it: whether a battle
// has ended, and the notice of a result.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class BattleArea : public engine::ComponentOf<BattleArea> {
public:
    static constexpr std::string_view kTypeName = "BattleArea";
    static inline BattleArea* instance = nullptr;

    bool is_battle_end = false;

    // 1: the player won, 2: the player lost.
    void Send_Notif(float winorlose);

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void RegisterOperations(engine::OperationBinder<BattleArea>& ops) {
        ops.Add("Send_Notif", &BattleArea::Send_Notif);
    }
};

}  // namespace game
