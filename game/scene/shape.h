// Shape: how the client draws an object (a box, sphere, capsule or cylinder of a size and
// color, or one of the client's models in its place). The game never reads it; it only marks
// what is to be drawn.
#pragma once

#include <optional>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"

namespace game {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// "box", "sphere", "capsule", "cylinder"; nothing for any other text.
std::optional<ShapeKind> ShapeKindFromName(std::string_view name);
std::string_view ShapeKindName(ShapeKind kind);

class Shape : public engine::ComponentOf<Shape> {
public:
    static constexpr std::string_view kTypeName = "Shape";

    ShapeKind kind = ShapeKind::Box;
    engine::Vec3 size{1.0f};  // extent along the object's x, y and z, before its scale
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // The client's model drawn instead of the primitive (its index in the client's model
    // library), or -1. Set by the client when it loads its models; copies carry it along.
    int model = -1;
    // The client's particle effect played where the object appears instead of drawing it, or -1.
    int effect = -1;
    // The client's surface pattern for a primitive (0 plain; see the client's renderer).
    int material = 0;
};

}  // namespace game
