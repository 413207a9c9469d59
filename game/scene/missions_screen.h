// missions_screen: builds the missions' own widgets under the canvas: the mission-ready banner, a
// "!" badge on the button that opens the mission list, and the claim animation with the text of
// the diamonds paid; hands them to the gorevler_manager. The mission list itself belongs to the
// main interface.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/ui/gorevler_manager.h"

namespace game {

// The button that opens the mission list; the badge is added to it when it exists.
inline constexpr std::string_view kMissionListButtonPath = "Canvas/SideMenu/MissionsButton";

// Call before scene.BeginPlay(), after the main interface (so the badge finds its button and the
// overlays draw above the interface). Objects: "Canvas/MissionReady" (banner),
// "<list button>/MissionReadyBadge", "Canvas/MissionReward" with "Canvas/MissionReward/Diamonds".
void BuildMissionsInterface(engine::Scene& scene, engine::GameObject& canvas, gorevler_manager& missions);

}  // namespace game
