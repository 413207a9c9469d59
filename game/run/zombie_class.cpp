// ZombieClass: see the header.
#include "game/run/zombie_class.h"

namespace game {

void ZombieClass::DamageTaken(float TakenDamage) {}
void ZombieClass::Destroy_Enemy_Car() {}
void ZombieClass::TotalUpdates() {}
void ZombieClass::HealthBarSet() {}
void ZombieClass::Guncelle() {}
void ZombieClass::FirstHealtTakeFor_enemy() {}
void ZombieClass::Destroy_Automatically() {}
engine::Routine ZombieClass::ShrinkOverTime(float duration) { co_return; }
void ZombieClass::RegisterOperations(engine::OperationBinder<ZombieClass>& ops) {
    ops.Add("DamageTaken", &ZombieClass::DamageTaken);
}

}  // namespace game
