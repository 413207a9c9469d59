// ZombieManager: see the header.
#include "game/run/zombie_manager.h"

namespace game {

void ZombieManager::Butun_Verileri_Tekrar_Guncelle() {}
void ZombieManager::EkstraZombie(int how_many) {}
void ZombieManager::EkstraZombie_Boss(int how_many) {}
void ZombieManager::StopEverything() {}
void ZombieManager::StartEverything() {}
void ZombieManager::DeleteAllZombies() {}
void ZombieManager::ZombieSpawnManager() {}
void ZombieManager::ZombieBossSpawnManager() {}
void ZombieManager::RegisterOperations(engine::OperationBinder<ZombieManager>& ops) {
    ops.Add("EkstraZombie", &ZombieManager::EkstraZombie);
}

}  // namespace game
