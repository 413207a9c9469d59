// Shape: the names of the shape kinds.
#include "game/scene/shape.h"

#include <array>
#include <utility>

namespace game {

namespace {

// Maps shape kinds to text names and back through one table, which both functions search, so the
// two directions cannot disagree.
constexpr std::array<std::pair<ShapeKind, std::string_view>, 4> kKindNames{{
    {ShapeKind::Box, "box"},
    {ShapeKind::Sphere, "sphere"},
    {ShapeKind::Capsule, "capsule"},
    {ShapeKind::Cylinder, "cylinder"},
}};

}  // namespace

std::optional<ShapeKind> ShapeKindFromName(std::string_view name) {
    for (const auto& [kind, kindName] : kKindNames)
        if (kindName == name) return kind;
    return std::nullopt;
}

std::string_view ShapeKindName(ShapeKind kind) {
    for (const auto& [k, kindName] : kKindNames)
        if (k == kind) return kindName;
    // Reached only by a kind missing from the table, such as an out-of-range cast.
    return "box";
}

}  // namespace game
