// SaveSystem: see the header.
#include "game/account/save_system.h"

namespace game {

void SaveSystem::LoadGame() {}
void SaveSystem::SaveGame(SaveData data) {}
void SaveSystem::LoadDefaultData() {}
void SaveSystem::ApplyData(const SaveData& data) {}
void SaveSystem::ButunUILeriGuncelle() {}
void SaveSystem::RegisterOperations(engine::OperationBinder<SaveSystem>& ops) {
    ops.Add("LoadGame", &SaveSystem::LoadGame);
}

}  // namespace game
