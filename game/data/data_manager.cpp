// DataManager: see the header.
#include "game/data/data_manager.h"

namespace game {

DataManager::DataManager(const DataManager& other)
    : engine::ComponentOf<DataManager>(other),
      verikayitKisit(other.verikayitKisit),
      verikayitKisit2(other.verikayitKisit2) {}

void DataManager::Awake() { instance = this; }
void DataManager::Start() {}
void DataManager::Update() {}
void DataManager::New_Kaydet() {}
void DataManager::Kaydet() {}
void DataManager::OnApplicationPause(bool paused) {}
void DataManager::OnApplicationFocus(bool focused) {}
void DataManager::OnApplicationQuit() {}
void DataManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
void DataManager::RegisterOperations(engine::OperationBinder<DataManager>& ops) {
    ops.Add("New_Kaydet", &DataManager::New_Kaydet);
    ops.Add("Kaydet", &DataManager::Kaydet);
}

}  // namespace game
