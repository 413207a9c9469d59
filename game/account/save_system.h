// SaveSystem: keeps the player record as one document per signed-in player in the collection
// "players"; loads it when sign-in completes (or creates the new-player record), stores it on
// request, and once a record is in place opens the start gate and refreshes every component.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operations.h"
#include "game/data/save_data.h"
#include "game/instance_component.h"
#include "platform/local_copy.h"

namespace platform {
class DocumentStore;
struct ReadResult;
struct WriteResult;
}  // namespace platform

namespace game {

class SaveSystem : public InstanceComponent<SaveSystem> {
public:
    static constexpr std::string_view kTypeName = "SaveSystem";
    static constexpr std::string_view kCollection = "players";
    // A failed read, or a save that did not reach the server, is tried again after this long.
    static constexpr float kRetrySeconds = 5.0f;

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

    // Saves the live record, then runs `done` once that save has completed (whether or not it
    // reached the server; the local copy is written either way); at once when there is nothing to save.
    void SaveThen(std::function<void()> done);

    // The uid whose record is live (empty before the first load); saves go only under it.
    const std::string& RecordOwner() const { return loadedUid_; }

    void Start() override;
    void Update() override;

    static void RegisterOperations(engine::OperationBinder<SaveSystem>& ops);

private:
    void OnDocumentRead(const std::string& uid, platform::ReadResult result);
    // Puts a loaded record in place for `uid`, based on the server's `version`.
    void UseRecord(const std::string& uid, SaveData record, std::int64_t version);
    // Sends the local copy when it is pending and no write is in flight.
    void SendPending();
    void OnWritten(const std::string& uid, const nlohmann::json& sent, platform::WriteResult result);
    void RunSaveWaiters();
    platform::LocalCopy* Copy() const;
    // The document store: `db`, or the scene's when this is asked before scene start.
    platform::DocumentStore* Store();
    // The store for the signed-in player; nullptr, with the matching error logged, before sign-in
    // or when the scene has none.
    platform::DocumentStore* PlayerStore(std::string_view notSignedInLog, std::string_view noStoreLog);
    platform::DocumentStore* SceneStore() const;

    std::optional<platform::SavedCopy> pending_;  // the last save, until the server has it
    std::string loadedUid_;                       // whose record is live
    std::int64_t version_ = 0;                    // the server version the live record is based on
    bool writing_ = false;                        // a write is in flight
    bool loadFailed_ = false;                     // the last read failed: it is tried again
    float retryTimer_ = 0.0f;
    std::vector<std::function<void()>> saveWaiters_;
};

}  // namespace game
