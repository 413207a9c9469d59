// Car_Select: see the header.
#include "game/garage/car_select.h"

namespace game {

void Car_Select::Butun_Verileri_Tekrar_Guncelle() {}

}  // namespace game
