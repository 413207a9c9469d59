// Tests of the shape kinds' names, which the content file uses.
#include "game/scene/shape.h"

#include <gtest/gtest.h>

namespace {

TEST(Shape, EveryKindReadsBackFromItsName) {
    for (game::ShapeKind kind :
         {game::ShapeKind::Box, game::ShapeKind::Sphere, game::ShapeKind::Capsule, game::ShapeKind::Cylinder})
        EXPECT_EQ(game::ShapeKindFromName(game::ShapeKindName(kind)), kind);
}

TEST(Shape, OtherNamesAreNoKind) {
    for (const char* name : {"", "Box", "cube", "sphere ", "cone"})
        EXPECT_FALSE(game::ShapeKindFromName(name).has_value()) << '"' << name << '"';
}

}  // namespace
