// battle_scene: builds the versus part of the scene: the arena place away from the road with its
// two standing spots, the opponent car template (zombie component in car mode, six car models and
// hats, weapon with muzzles and its bullet template), the battle overlay, the result panel, the
// two skies, and the versus page (opponent search, offline board, challenge list, waiting panel).
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "game/scene/content.h"

namespace game {

class BattleArea;
class Offline_versus;
class VersusSystem;

// Where the arena stands, well away from the road and the garage's showroom.
inline constexpr engine::Vec3 kArenaPosition{-2000.0f, 0.0f, 0.0f};
// The two spots' distance from the arena's middle along z.
inline constexpr float kArenaHalfLength = 15.0f;

struct BattleArenaInputs {
    engine::GameObject* car = nullptr;       // the player's car (tag "araba", CarHealth)
    std::vector<engine::GameObject*> roads;  // saved and restored around a battle
    std::vector<engine::GameObject*> buildings;
    const CarContent* carContent = nullptr;     // the six car models and hats; null: plain boxes
    engine::GameObject* bloodEffect = nullptr;  // templates for hits on the opponent car
    engine::GameObject* deathEffect = nullptr;
};

struct BattleArenaParts {
    BattleArea* arena = nullptr;
    Offline_versus* offline = nullptr;
    VersusSystem* versus = nullptr;
    engine::GameObject* enemyCar = nullptr;     // template
    engine::GameObject* enemyBullet = nullptr;  // template
    engine::GameObject* versusPage = nullptr;
};

// Template names, for tools and tests (scene.FindTemplate).
inline constexpr std::string_view kEnemyCarTemplateName = "EnemyCar";
inline constexpr std::string_view kEnemyBulletTemplateName = "EnemyBullet";
inline constexpr std::string_view kBoardRowTemplateName = "OfflineBoardRow";
inline constexpr std::string_view kChallengeRowTemplateName = "ChallengeRow";

// Builds the versus part. The arena, matchmaking and challenge components go on `managers`
// (an existing BattleArea there is used). The versus page goes into "Canvas/SidePanels/Versus"
// when the main interface built it (its "Board" and "Search" parts are used), else into a page
// of its own under the canvas. Call before scene.BeginPlay().
BattleArenaParts BuildBattleArena(engine::Scene& scene, engine::GameObject& canvas,
                                  engine::GameObject& managers, const BattleArenaInputs& inputs);

}  // namespace game
