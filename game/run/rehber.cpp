// Rehber: see the header.
#include "game/run/rehber.h"

namespace game {

engine::Routine Rehber::Kontrol() {
    co_await engine::WaitSeconds{0.2f};
}

}  // namespace game
