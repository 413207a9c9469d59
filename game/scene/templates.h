// templates: the object templates of the idle run built from content: a zombie per level, the
// four bosses, the bullet, the effects and the zombie's tap info panel.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "game/scene/content.h"

namespace game {

struct RunTemplates {
    engine::GameObject* blood = nullptr;        // hit flash (zombies and the car)
    engine::GameObject* death = nullptr;        // a zombie's death burst
    engine::GameObject* shieldFlash = nullptr;  // the shield's flash
    engine::GameObject* levelUp = nullptr;      // the car's level-up flash
    engine::GameObject* infoPanel = nullptr;    // a zombie's tap panel
    engine::GameObject* bullet = nullptr;
    std::vector<engine::GameObject*> zombies;  // by level, entry 0 for level 0
    std::vector<engine::GameObject*> bosses;   // by level bracket
};

// Template names, so tools and tests can find them with scene.FindTemplate.
inline constexpr std::string_view kZombieTemplatePrefix = "Zombie_";  // + level
inline constexpr std::string_view kBossTemplatePrefix = "Boss_";      // + bracket
inline constexpr std::string_view kBulletTemplateName = "Bullet";
inline constexpr std::string_view kInfoPanelTemplateName = "ZombieInfoPanel";

RunTemplates BuildRunTemplates(engine::Scene& scene, const Content& content);

// Adds a Shape to the object from its content.
Shape& AddShape(engine::GameObject& object, const ShapeContent& shape);

}  // namespace game
