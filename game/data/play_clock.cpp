// The play clock's per-frame step, in 32-bit float arithmetic.
#include "game/data/play_clock.h"

namespace game {

void AdvancePlayClock(SaveData& record, bool gateOpen, float deltaTime, int extraKmFromClick) {
    if (!gateOpen) return;
    const float extra = static_cast<float>(extraKmFromClick);
    record.playtime += deltaTime;
    record.mission_playtime += deltaTime / 60.0f;
    // The bonus is added per frame, not per second: it does not scale with the frame's length.
    record.mission_km_pass += (deltaTime + extra) * 2.5f;
    record.character_km += (deltaTime + extra) * 2.5f;
}

}  // namespace game
