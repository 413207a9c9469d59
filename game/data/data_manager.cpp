// DataManager: see the header.
#include "game/data/data_manager.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "game/account/save_system.h"
#include "game/online/siralama.h"

namespace game {

DataManager::DataManager(const DataManager& other)
    : engine::ComponentOf<DataManager>(other),
      verikayitKisit(other.verikayitKisit),
      verikayitKisit2(other.verikayitKisit2) {}

// ---- lifecycle

void DataManager::Awake() {
    // One data manager per scene: a later one takes its whole object with it.
    if (instance != nullptr) {
        scene().Destroy(gameObject());
        return;
    }
    instance = this;
}

void DataManager::Start() {
    dataManager = scene().FindObjectOfType<SaveSystem>();
    if (!dataManager) {
        engine::Log::Error("SaveSystem bulunamadı! Lütfen sahnede SaveSystem bileşeni olduğundan emin olun.");
    }
}

void DataManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---- saving

void DataManager::Update() {
    const float dt = scene().time().deltaTime();
    if (verikayitKisit > 0.0f) {
        verikayitKisit -= dt;
    } else {
        New_Kaydet();
        verikayitKisit = kPeriodicSaveSeconds;
    }
    if (verikayitKisit2 > 0.0f) verikayitKisit2 -= dt;
}

bool DataManager::StoreRecord() {
    if (SaveSystem::instance == nullptr || !playerData) return false;
    SaveSystem::instance->SaveGame(*playerData);
    if (Sıralama::instance != nullptr) Sıralama::instance->New_Score_Update();
    return true;
}

void DataManager::New_Kaydet() {
    if (verikayitKisit2 > 0.0f) return;
    if (!StoreRecord()) return;
    verikayitKisit = kPeriodicSaveSeconds;
    verikayitKisit2 = kSaveThrottleSeconds;
}

// Changes reach the cloud with the next periodic, pause, focus or quit save.
void DataManager::Kaydet() {}

void DataManager::OnApplicationPause(bool paused) {
    if (paused) New_Kaydet();
}

void DataManager::OnApplicationFocus(bool focused) {
    if (!focused) New_Kaydet();
}

// The quit save ignores the throttle and leaves the counters alone.
void DataManager::OnApplicationQuit() {
    StoreRecord();
}

void DataManager::RegisterOperations(engine::OperationBinder<DataManager>& ops) {
    ops.Add("New_Kaydet", &DataManager::New_Kaydet);
    ops.Add("Kaydet", &DataManager::Kaydet);
}

}  // namespace game
