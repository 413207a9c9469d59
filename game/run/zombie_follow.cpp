// ZombieFollow: see the header.
#include "game/run/zombie_follow.h"

namespace game {

void ZombieFollow::RegisterOperations(engine::OperationBinder<ZombieFollow>& ops) {}

}  // namespace game
