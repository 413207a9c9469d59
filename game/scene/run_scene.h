// run_scene: the idle run's part of the scene, built from content: the player's car with its
// weapon, statistics, health bar, shield, chase point, spawn points and garage models; the
// templates; the recycled road and buildings with their markers; both cameras; the sound players.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/scene/content.h"
#include "game/scene/templates.h"

namespace game {

// What was built, for the callers that wire more to it and for tests.
struct RunScene {
    engine::GameObject* car = nullptr;
    engine::GameObject* chasePoint = nullptr;  // tagged "zombitakip"
    std::vector<engine::GameObject*> muzzles;
    std::vector<engine::GameObject*> spawnPoints;
    std::vector<engine::GameObject*> roads;      // in driving order
    std::vector<engine::GameObject*> buildings;  // in driving order
    engine::GameObject* chaseCamera = nullptr;
    engine::GameObject* orbitCamera = nullptr;  // the main camera: it views the run
    engine::GameObject* orbitRest = nullptr;    // where the orbit camera rests; the settings' angles move it
    RunTemplates templates;
};

// Road segments and building groups lie end to end, so that each jump of a segment (or group)
// by the whole road's (or buildings') length lands it just after the last one.
float RoadSegmentLength();
float BuildingGroupLength();

// Builds the idle run; `managers` carries the spawner and the audio manager.
RunScene BuildRunScene(engine::Scene& scene, engine::GameObject& managers, const Content& content);

}  // namespace game
