// DataManager: owns the live player record and decides when it is written to the cloud:
// every 300 s of game time, on pause or focus loss (at most once per 30 s), and at quit.
#pragma once

#include <memory>
#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "engine/ref.h"
#include "game/data/save_data.h"

namespace game {

class SaveSystem;

class DataManager : public engine::ComponentOf<DataManager> {
public:
    static constexpr std::string_view kTypeName = "DataManager";
    static constexpr float kPeriodicSaveSeconds = 300.0f;
    static constexpr float kSaveThrottleSeconds = 30.0f;

    static inline DataManager* instance = nullptr;

    engine::Ref<SaveSystem> dataManager;   // found at scene start; saves go through SaveSystem::instance
    std::unique_ptr<SaveData> playerData;  // absent until the cloud save puts a record in place
    float verikayitKisit = kPeriodicSaveSeconds;   // time left until the next periodic save
    float verikayitKisit2 = kSaveThrottleSeconds;  // time left during which save requests are refused

    DataManager() = default;
    DataManager(const DataManager& other);  // a copy starts without a record

    void New_Kaydet();
    void Kaydet();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    static void RegisterOperations(engine::OperationBinder<DataManager>& ops);

private:
    // Stores the record and starts the score upload; false (nothing done) without a cloud
    // save component or a record.
    bool StoreRecord();
};

// The live record, or null while none is in place (or the scene has no data manager).
inline SaveData* LiveRecord() {
    return DataManager::instance != nullptr ? DataManager::instance->playerData.get() : nullptr;
}

}  // namespace game
