// UIManager: the main interface. So far it hosts the play clock (after its Escape check) and
// the refresh entry points the rest of the game calls; the panels and texts join it with the
// main display.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"

namespace game {

class UIManager : public engine::ComponentOf<UIManager> {
public:
    static constexpr std::string_view kTypeName = "UIManager";
    static inline UIManager* instance = nullptr;

    int extra_km_from_click = 0;  // distance bonus of a running pickup: 0 to 3

    void UIGuncelle();
    void Butun_Verileri_Tekrar_Guncelle();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterOperations(engine::OperationBinder<UIManager>& ops);
};

}  // namespace game
