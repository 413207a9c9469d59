// SaveSystem: keeps the player record as one document per signed-in player in the collection
// "players"; loads it when sign-in completes (or creates the new-player record), stores it on
// request, and once a record is in place opens the start gate and refreshes every component.
#pragma once

#include <string_view>

#include "engine/operations.h"
#include "game/data/save_data.h"
#include "game/instance_component.h"

namespace platform {
class DocumentStore;
struct ReadResult;
}  // namespace platform

namespace game {

class SaveSystem : public InstanceComponent<SaveSystem> {
public:
    static constexpr std::string_view kTypeName = "SaveSystem";
    static constexpr std::string_view kCollection = "players";

    platform::DocumentStore* db = nullptr;  // the scene's document store, taken at scene start

    // Reads the signed-in player's document; refused (logged) before sign-in.
    void LoadGame();
    // Writes the record's values as they are at the call; the caller does not wait.
    void SaveGame(SaveData data);
    // Builds, stores and puts in place the new-player record.
    void LoadDefaultData();
    void ApplyData(const SaveData& data);
    // Opens the start gate, then refreshes the garage, spawner, display, tutorial and settings.
    void ButunUILeriGuncelle();

    void Start() override;

    static void RegisterOperations(engine::OperationBinder<SaveSystem>& ops);

private:
    void OnDocumentRead(platform::ReadResult result);
    // The document store: `db`, or the scene's when this is asked before scene start.
    platform::DocumentStore* Store();
    // The store for the signed-in player; nullptr, with the matching error logged, before sign-in
    // or when the scene has none.
    platform::DocumentStore* PlayerStore(std::string_view notSignedInLog, std::string_view noStoreLog);
    platform::DocumentStore* SceneStore() const;
};

}  // namespace game
