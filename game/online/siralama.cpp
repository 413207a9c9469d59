// Sıralama: see the header.
#include "game/online/siralama.h"

namespace game {

void Sıralama::New_Score_Update() {}

}  // namespace game
