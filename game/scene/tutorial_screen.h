// tutorial_screen: builds the guided tour and the hints: loads their texts (content/tutorial.toml),
// makes the tutorial panel with its typed text and "next" button, the seven upgrade highlights,
// the meteor template and its drop point, and the hint box; hands everything to Rehber and
// Hint_Manager.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/config/load_result.h"
#include "game/run/hint_manager.h"
#include "game/run/rehber.h"

namespace game {

struct TutorialContent {
    std::vector<std::string> steps;  // one text per step
    std::vector<std::string> hints;
};

using TutorialContentResult = LoadResult<TutorialContent>;

// Reads `steps` and `hints` (both non-empty lists of texts).
TutorialContentResult LoadTutorialContent(const std::string& path);
// The file shipped with the game.
std::string DefaultTutorialContentPath();

// The main interface's objects the tour works with.
struct TutorialParts {
    // Interface parts hidden during the tour, in the order the steps address them (ten: 0 and 4
    // to 9 revealed step by step, all shown at the end). Null entries are skipped.
    std::vector<engine::GameObject*> revealed;
    // The seven objects the highlights frame (0: the upgrade page, 1 to 6: one upgrade button
    // per step); each highlight becomes a child of its object, or of "Canvas/Tutorial/Highlights"
    // when the object is null.
    std::vector<engine::GameObject*> highlighted;
    engine::GameObject* nameEntry = nullptr;  // shown at step 1 only
    // The meteor template (carrying the tutorial pickup); null: a plain one is built.
    engine::GameObject* meteor = nullptr;
    // The meteor's drop point hangs under this object (the car, so it stays ahead); null: root.
    engine::GameObject* car = nullptr;
};

// The main interface's paths the tour uses by default, in TutorialParts order.
inline constexpr std::array<std::string_view, 10> kTutorialRevealedPaths = {
    "Canvas/Upgrades",
    "Canvas/TopBar",
    "Canvas/BottomBar",
    "Canvas/SideMenu",
    "Canvas/Upgrades/DamageButton",
    "Canvas/Upgrades/HealthButton",
    "Canvas/Upgrades/DefenseButton",
    "Canvas/Upgrades/IncomeButton",
    "Canvas/Upgrades/AttackSpeedButton",
    "Canvas/Upgrades/BulletsButton",
};
inline constexpr std::array<std::string_view, 7> kTutorialHighlightedPaths = {
    "Canvas/Upgrades",
    "Canvas/Upgrades/DamageButton",
    "Canvas/Upgrades/HealthButton",
    "Canvas/Upgrades/DefenseButton",
    "Canvas/Upgrades/IncomeButton",
    "Canvas/Upgrades/AttackSpeedButton",
    "Canvas/Upgrades/BulletsButton",
};
inline constexpr std::string_view kTutorialNameEntryPath = "Canvas/StartScreen";

// The parts found at the default paths (missing ones are null); meteor and car stay null.
TutorialParts FindTutorialParts(const engine::Scene& scene);

// Call before scene.BeginPlay(), after the main interface (the panel and the hint box draw above
// it). Objects: "Canvas/Tutorial" (panel) with "Text" and "Next", "Canvas/Hint" with "Text", the
// highlights "TutorialHighlight<i>", the template "Meteor" and the point "MeteorPos".
void BuildTutorialInterface(engine::Scene& scene, engine::GameObject& canvas, Rehber& rehber,
                            Hint_Manager& hints, const TutorialContent& content, const TutorialParts& parts);

}  // namespace game
