// gorevler_manager: see the header.
#include "game/ui/gorevler_manager.h"

namespace game {

void gorevler_manager::CheckGorev() {}

}  // namespace game
