// scene_walk: one pass over the live scene tree per frame that gathers what the client draws:
// every active object with a Shape (its world matrix composed down the tree, so 10,000 zombies
// cost one matrix product per object, not a walk up to the root each), sorted by primitive kind
// or by model; the health bars, name labels and coins-won labels of zombies and the opponent's
// car (read from their state: no widget per zombie); the effects that appeared; and every active
// canvas.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/scene/shape.h"

namespace client {

inline constexpr std::size_t kShapeKindCount = 4;

// One drawn shape, laid out as the renderer's per-instance vertex data. Models ignore `size`:
// their parts carry their own sizes.
struct ShapeInstance {
    glm::mat4 model{1.0f};  // the object's world transform
    glm::vec4 size{1.0f};   // the shape's extent (xyz), applied in the vertex shader; w its material
    glm::vec4 color{1.0f};
};

struct CanvasEntry {
    engine::GameObject* object = nullptr;
    const engine::Canvas* canvas = nullptr;
    engine::Vec3 worldPosition{0.0f};
};

// A health bar over a target: where its middle is, how full it is.
struct HealthBarEntry {
    glm::vec3 position{0.0f};
    float fraction = 1.0f;
    float width = 1.0f;  // world units
    bool car = false;    // the opponent's car: wider, red
};

// A text floating in the world (the opponent's name, a zombie's coins won). `key` tells the
// same label from one frame to the next; it is never dereferenced.
struct WorldLabelEntry {
    const void* key = nullptr;
    glm::vec3 position{0.0f};
    std::string text;
    glm::vec4 color{1.0f};
    float height = 0.4f;  // letter height, world units
    bool rises = false;   // a coins-won label: rises and fades
};

// An effect object the scene shows this frame (the renderer plays its particles once, when it
// first sees it).
struct EffectEntry {
    const void* key = nullptr;
    glm::vec3 position{0.0f};
    float scale = 1.0f;
    int effect = 0;
};

struct SceneDrawList {
    // Per ShapeKind: opaque shapes, then see-through ones (drawn after, blended).
    std::array<std::vector<ShapeInstance>, kShapeKindCount> opaque;
    std::array<std::vector<ShapeInstance>, kShapeKindCount> transparent;
    std::vector<std::vector<ShapeInstance>> models;  // per model index
    std::vector<HealthBarEntry> bars;
    std::vector<WorldLabelEntry> labels;
    std::vector<EffectEntry> effects;
    std::vector<CanvasEntry> screenCanvases;  // in sorting order, then tree order
    std::vector<CanvasEntry> worldCanvases;   // in tree order

    void Clear();
    std::size_t shapeCount() const;
};

// Where the bars float above a zombie's feet and the opponent car's, in its own units.
inline constexpr float kZombieBarHeight = 2.4f;
inline constexpr float kCarBarHeight = 3.0f;
inline constexpr float kZombieBarWidth = 1.1f;
inline constexpr float kCarBarWidth = 3.0f;

// The local transform as a matrix: translation * rotation * scale.
glm::mat4 LocalMatrix(const engine::Transform& transform);

// Fills `out` (cleared first) from the scene's live, active roots.
void WalkScene(const engine::Scene& scene, SceneDrawList& out);
// Adds one live, active object and what is under it, placed by `parent` (its parent's world
// matrix, or any other placement to draw it by).
void WalkObject(engine::GameObject& object, const glm::mat4& parent, SceneDrawList& out);

}  // namespace client
