// The play clock: every frame while the start gate is open, play time, the play-time mission
// and the distances grow with the frame's game time and any running distance bonus.
#pragma once

#include "game/data/save_data.h"

namespace game {

// deltaTime is the frame's duration in game time (seconds); extraKmFromClick the distance
// bonus (0 when none runs). Does nothing while the gate is closed.
void AdvancePlayClock(SaveData& record, bool gateOpen, float deltaTime, int extraKmFromClick);

}  // namespace game
