// scene_walk: one pass over the live scene tree per frame that gathers what the client draws:
// every active object with a Shape (its world matrix composed down the tree, so 10,000 zombies
// cost one matrix product per object, not a walk up to the root each) and every active canvas.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/scene/shape.h"

namespace client {

inline constexpr std::size_t kShapeKindCount = 4;

// One drawn shape, laid out as the renderer's per-instance vertex data.
struct ShapeInstance {
    glm::mat4 model{1.0f};  // the object's world transform
    glm::vec4 size{1.0f};   // the shape's extent (xyz; w unused), applied in the vertex shader
    glm::vec4 colour{1.0f};
};

struct CanvasEntry {
    engine::GameObject* object = nullptr;
    const engine::Canvas* canvas = nullptr;
    engine::Vec3 worldPosition{0.0f};
};

struct SceneDrawList {
    // Per ShapeKind: opaque shapes, then see-through ones (drawn after, blended).
    std::array<std::vector<ShapeInstance>, kShapeKindCount> opaque;
    std::array<std::vector<ShapeInstance>, kShapeKindCount> transparent;
    std::vector<CanvasEntry> screenCanvases;  // in sorting order, then tree order
    std::vector<CanvasEntry> worldCanvases;   // in tree order

    void Clear();
    std::size_t shapeCount() const;
};

// The local transform as a matrix: translation * rotation * scale.
glm::mat4 LocalMatrix(const engine::Transform& transform);

// Fills `out` (cleared first) from the scene's live, active roots.
void WalkScene(const engine::Scene& scene, SceneDrawList& out);

}  // namespace client
