// settings: see the header.
#include "game/account/settings.h"

namespace game {

void settings::Yukle() {}

}  // namespace game
