// scene_builder: builds the game's one scene in code: the managers, the sign-in panel, the
// interface and (with the idle run) the road, the car, the zombie templates and the sounds.
#pragma once

#include <string>

#include "engine/scene.h"
#include "game/config/config.h"
#include "game/scene/content.h"

namespace game {

struct BuildResult {
    bool ok = false;
    std::string error;  // why the content could not be used; the scene is left empty then
};

// Builds every object, template, widget and binding from content/game.toml; the caller then
// calls scene.BeginPlay(). Fails (and builds nothing) when the content file is missing or bad.
BuildResult BuildScene(engine::Scene& scene, const Config& config);
// The same from content already loaded.
void BuildScene(engine::Scene& scene, const Config& config, const Content& content);

}  // namespace game
