// SaveSystem: keeps the player record as one document per signed-in player in the collection
// "players"; loads it when sign-in completes (or creates the new-player record), stores it on
// request, and once a record is in place opens the start gate and refreshes every component.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/operations.h"
#include "game/data/save_data.h"

namespace platform {
class DocumentStore;
}

namespace game {

class SaveSystem : public engine::ComponentOf<SaveSystem> {
public:
    static constexpr std::string_view kTypeName = "SaveSystem";
    static constexpr std::string_view kCollection = "players";
    static inline SaveSystem* instance = nullptr;

    platform::DocumentStore* db = nullptr;  // the scene's document store, taken at scene start

    void LoadGame();
    void SaveGame(SaveData data);
    void LoadDefaultData();
    void ApplyData(const SaveData& data);
    void ButunUILeriGuncelle();

    static void RegisterOperations(engine::OperationBinder<SaveSystem>& ops);
};

}  // namespace game
