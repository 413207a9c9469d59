// content: the designer's numbers for the idle run's scene (content/game.toml) as plain structs.
// Loading checks every value; a missing or bad one is an error value naming the key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "game/config/load_result.h"
#include "game/scene/shape.h"

namespace game {

// How the client draws an object.
struct ShapeContent {
    ShapeKind kind = ShapeKind::Box;
    engine::Vec3 size{1.0f};
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

struct CarContent {
    engine::Vec3 startPosition{0.0f};
    ShapeContent body;
    engine::Vec3 chasePoint{0.0f};
    float chaseRadius = 1.0f;
    std::vector<engine::Vec3> muzzles;  // exactly three
    engine::Vec3 shieldCenter{0.0f};
    float shieldRadius = 1.0f;
    ShapeContent shield;
    std::vector<ShapeContent> models;  // six, by car index
    engine::Vec3 hatAnchor{0.0f};
    std::vector<ShapeContent> hats;  // six, by hat index
};

// Level 1 values and their growth per level.
struct ZombieContent {
    int levels = 0;  // template entries, level 0 included
    float health = 0, healthGrowth = 1;
    float speed = 0, speedGrowth = 1, maxSpeed = 0;
    float gold = 0, goldGrowth = 1;
    float score = 0, scoreGrowth = 1;
    float scale = 1, scaleGrowth = 0, maxScale = 1;
    float radius = 0.5f, height = 2.0f;
    ShapeContent body;
    engine::Color lastColor{1.0f, 1.0f, 1.0f, 1.0f};
};

struct BossContent {
    std::vector<int> levels;  // four, one per level bracket
    float healthFactor = 1, speedFactor = 1, goldFactor = 1, scoreFactor = 1, scaleFactor = 1;
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

struct SpawnContent {
    float ahead = 0;
    float height = 0;
    std::vector<float> lanes;
    ShapeContent portal;
};

struct BulletContent {
    float speed = 0;
    float standOff = 0;
    float radius = 0;
    ShapeContent body;
};

struct RoadContent {
    float width = 0;
    float thickness = 0;
    std::vector<engine::Color> colors;  // four, one per segment
    float markerHeight = 0;
};

struct BuildingsContent {
    int perSide = 0;
    float setback = 0;
    engine::Vec3 minSize{1.0f};
    engine::Vec3 maxSize{1.0f};
    std::vector<engine::Color> colors;
};

struct CamerasContent {
    engine::Vec3 chaseOffset{0.0f};
    float followSpeed = 0, lookSpeed = 0;
    engine::Vec3 orbitTarget{0.0f};
    engine::Vec3 orbitRest{0.0f};
    float orbitDistance = 0;
    float fieldOfView = 60;
};

struct EffectsContent {
    ShapeContent blood, death, shieldFlash, levelUp;
};

struct OverlayContent {
    float height = 0;
    engine::Vec2 barSize{0.0f};
    int labelFont = 0;
    engine::Vec2 panelSize{0.0f};
    int panelFont = 0;
};

struct Content {
    CarContent car;
    ZombieContent zombies;
    BossContent bosses;
    SpawnContent spawn;
    BulletContent bullet;
    RoadContent road;
    BuildingsContent buildings;
    CamerasContent cameras;
    EffectsContent effects;
    OverlayContent overlay;
};

// The regular zombie values of one level, from the growth rules.
struct ZombieLevelValues {
    float health = 0, speed = 0, gold = 0, score = 0, scale = 1;
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};
ZombieLevelValues ZombieValuesForLevel(const ZombieContent& zombies, int level);
// A boss: the values of its bracket's level scaled by the boss factors.
ZombieLevelValues BossValues(const Content& content, int bracket);

using ContentResult = LoadResult<Content>;

// Reads content from TOML text; `sourceName` prefixes error messages.
ContentResult ParseContent(std::string_view text, std::string_view sourceName);
// Reads the content file at `path`.
ContentResult LoadContent(const std::string& path);
// content/game.toml of this build.
std::string DefaultContentPath();

}  // namespace game
