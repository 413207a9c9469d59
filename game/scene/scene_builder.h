// scene_builder: builds the game's one scene in code: the managers, the sign-in panel, the
// interface and (with the idle run) the road, the car, the zombie templates and the sounds.
#pragma once

#include "engine/scene.h"
#include "game/config/config.h"

namespace game {

// Builds every object, template, widget and binding; the caller then calls scene.BeginPlay().
void BuildScene(engine::Scene& scene, const Config& config);

}  // namespace game
