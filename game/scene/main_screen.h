// main_screen: builds the main interface under the canvas, laid out for a 1080x1920 portrait screen:
// top bar, the four tab pages with their upgrade buttons, the bottom bar with the tabs, the side
// menu and its eight side panels (the mission list and the offline versus page among them), the
// fifteen detail panels, the reset confirmations, the reward notice, the start screen, boom and
// the start fade. Every widget is handed to the UIManager's fields and every button is bound by
// name to its operation.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "game/ui/ui_manager.h"

namespace game {

// Call before scene.BeginPlay(), after the managers exist (the mission claim buttons and the
// name registration button bind to the missions and ranking components when they are present).
void BuildMainInterface(engine::Scene& scene, engine::GameObject& canvas, UIManager& ui);

}  // namespace game
