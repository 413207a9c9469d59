// UIManager: see the header.
#include "game/ui/ui_manager.h"

#include "engine/scene.h"
#include "game/account/firebase_login.h"
#include "game/data/data_manager.h"
#include "game/data/play_clock.h"

namespace game {

void UIManager::Awake() { instance = this; }

void UIManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UIManager::Update() {
    // The play clock counts play time and distance once the start gate is open.
    DataManager* data = DataManager::instance;
    if (data == nullptr || !data->playerData) return;
    const bool gateOpen = FirebaseLogin::instance != nullptr && FirebaseLogin::instance->onaylandi;
    AdvancePlayClock(*data->playerData, gateOpen, scene().time().deltaTime(), extra_km_from_click);
}

void UIManager::UIGuncelle() {}

void UIManager::Butun_Verileri_Tekrar_Guncelle() {}

void UIManager::RegisterOperations(engine::OperationBinder<UIManager>& ops) {
    ops.Add("UIGuncelle", &UIManager::UIGuncelle);
    ops.Add("Butun_Verileri_Tekrar_Guncelle", &UIManager::Butun_Verileri_Tekrar_Guncelle);
}

}  // namespace game
