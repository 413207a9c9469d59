// BattleArea: see the header.
#include "game/battle/battle_area.h"

namespace game {

void BattleArea::Send_Notif(float winorlose) { is_battle_end = true; }

}  // namespace game
