// Overlap and ray tests of the world-space collision volumes.
#include "engine/physics_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Takes degrees to keep the tables readable; glm::angleAxis wants radians.
Quat AroundY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
}
Quat AroundZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1));
}

WorldShape Sphere(Vec3 c, float r) {
    return MakeShape(SphereShape{c, r});
}
// glm's quaternion constructor takes w first, so the default is no rotation. The extents are
// halves: a box of unit size reaches from -1 to 1 on each axis.
WorldShape Box(Vec3 c, Vec3 half, Quat q = Quat(1, 0, 0, 0)) {
    return MakeShape(BoxShape{c, q, half});
}
WorldShape Capsule(Vec3 a, Vec3 b, float r) {
    return MakeShape(CapsuleShape{a, b, r});
}

struct OverlapCase {
    const char* name;
    WorldShape a, b;
    bool overlap;
};

TEST(ShapeOverlap, TableOfPairs) {
    const Vec3 unit(1.0f);
    // Most rows come in pairs just either side of contact. A unit box turned by 45 degrees reaches
    // 1.414 along x: at 2.3 its corner is at 0.886, inside the other box, at 2.5 it is at 1.086,
    // outside. The capsule by the box edge is 0.707 away, so radius 0.75 touches and 0.6 does not.
    // In the diagonal row the turned box's near face lies 3.111 - 1 = 2.111 along the diagonal,
    // beyond the other box's corner at 1.414.
    const OverlapCase cases[] = {
        {"spheres close", Sphere({0, 0, 0}, 1), Sphere({1.9f, 0, 0}, 1), true},
        {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.1f, 0, 0}, 1), false},
        {"sphere touches box face", Sphere({1.4f, 0, 0}, 0.5f), Box({0, 0, 0}, unit), true},
        {"sphere off box face", Sphere({1.6f, 0, 0}, 0.5f), Box({0, 0, 0}, unit), false},
        // inside the box's bounds but beyond the rounded corner distance
        {"sphere off box corner", Sphere({1.3f, 1.3f, 0}, 0.4f), Box({0, 0, 0}, unit), false},
        {"sphere at rotated box corner", Sphere({1.6f, 0, 0}, 0.3f), Box({0, 0, 0}, unit, AroundY(45)), true},
        {"sphere at scaled box end", Sphere({2.8f, 0, 0}, 0.1f), Box({0, 0, 0}, {3, 0.5f, 0.5f}), true},
        {"sphere beside scaled box", Sphere({0, 0.7f, 0}, 0.1f), Box({0, 0, 0}, {3, 0.5f, 0.5f}), false},
        {"box corner into box", Box({0, 0, 0}, unit), Box({2.3f, 0, 0}, unit, AroundZ(45)), true},
        {"box corner short of box", Box({0, 0, 0}, unit), Box({2.5f, 0, 0}, unit, AroundZ(45)), false},
        // bounds overlap, but the rotated box's face separates them
        {"rotated box on diagonal", Box({0, 0, 0}, unit), Box({2.2f, 2.2f, 0}, unit, AroundZ(45)), false},
        {"boxes nested", Box({0, 0, 0}, Vec3(5)), Box({1, 1, 1}, Vec3(0.1f), AroundY(30)), true},
        {"parallel capsules", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Capsule({0.9f, 0, 0}, {0.9f, 2, 0}, 0.5f),
         true},
        {"parallel capsules apart", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f),
         Capsule({1.1f, 0, 0}, {1.1f, 2, 0}, 0.5f), false},
        {"crossed capsules", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, 0.9f, -2}, {0, 0.9f, 2}, 0.5f),
         true},
        {"crossed capsules apart", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
         Capsule({0, 1.1f, -2}, {0, 1.1f, 2}, 0.5f), false},
        {"sphere on capsule cap", Sphere({0, 2.8f, 0}, 0.4f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), true},
        {"sphere off capsule cap", Sphere({0.5f, 2.8f, 0}, 0.4f), Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), false},
        {"capsule over box face", Capsule({-1, 1.5f, 0}, {1, 1.5f, 0}, 0.6f), Box({0, 0, 0}, unit), true},
        {"capsule above box face", Capsule({-1, 1.5f, 0}, {1, 1.5f, 0}, 0.4f), Box({0, 0, 0}, unit), false},
        {"capsule by box edge", Capsule({1.5f, 1.5f, -1}, {1.5f, 1.5f, 1}, 0.75f), Box({0, 0, 0}, unit),
         true},
        {"capsule off box edge", Capsule({1.5f, 1.5f, -1}, {1.5f, 1.5f, 1}, 0.6f), Box({0, 0, 0}, unit),
         false},
        {"capsule through box", Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), Box({0, 0, 0}, unit, AroundY(30)),
         true},
        {"point capsule is a sphere", Capsule({3, 0, 0}, {3, 0, 0}, 1.0f), Sphere({1.5f, 0, 0}, 0.6f), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on argument order, which matters for mixed pairs such as
        // sphere and box, where each order could take its own route.
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
        if (c.overlap) {
            // A search that compares bounds first would lose a touching pair whose bounds are
            // apart. The reverse is not checked, since separate shapes may well have overlapping
            // bounds, as in the diagonal row.
            EXPECT_TRUE(AabbOverlap(BoundsOf(c.a), BoundsOf(c.b))) << c.name << " bounds";
        }
    }
}

TEST(ShapeBounds, RotatedBoxBoundsCoverItsCorners) {
    Aabb b = BoundsOf(Box({1, 0, 0}, {1, 1, 1}, AroundY(45)));
    // Half sizes of 1 in x and z, turned by 45 degrees, reach cos 45 + sin 45 = 1.414 on both
    // axes, so min.x is 1 - 1.414 = -0.414. Height is along the turning axis and stays 1.
    float reach = std::sqrt(2.0f);
    EXPECT_NEAR(b.min.x, 1 - reach, 1e-5f);
    EXPECT_NEAR(b.max.z, reach, 1e-5f);
    EXPECT_NEAR(b.max.y, 1, 1e-5f);
}

struct RayCase {
    const char* name;
    Ray ray;
    WorldShape shape;
    // Empty means that the ray misses; 0 is a real hit, for a ray that starts inside the shape.
    std::optional<float> distance;
};

TEST(ShapeRay, TableOfHitsAndMisses) {
    const Vec3 unit(1.0f);
    const Ray alongZ{{0, 0, -10}, {0, 0, 1}};
    // Distances run from the ray's origin to the first surface. From z = -10 the unit sphere
    // begins at -1, which gives 9; the box turned by 45 degrees shows an edge at -1.414, which
    // gives 8.586. The capsule's cap begins at -1 - 0.5 = -1.5, so that ray travels 8.5. An origin
    // inside gives 0, not the distance to the way out. The box behind lies on the ray's line but
    // against its direction, so it is a miss.
    const RayCase cases[] = {
        {"sphere ahead", alongZ, Sphere({0, 0, 0}, 1), 9.0f},
        {"box ahead", alongZ, Box({0, 0, 0}, unit), 9.0f},
        {"rotated box edge first", alongZ, Box({0, 0, 0}, unit, AroundY(45)), 10.0f - std::sqrt(2.0f)},
        {"capsule side", alongZ, Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), 9.5f},
        {"capsule cap", Ray{{0, -10, 0}, {0, 1, 0}}, Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), 8.5f},
        {"sphere passed above", Ray{{0, 3, -10}, {0, 0, 1}}, Sphere({0, 0, 0}, 1), std::nullopt},
        {"box behind", Ray{{0, 0, -10}, {0, 0, -1}}, Box({0, 0, 0}, unit), std::nullopt},
        {"capsule beside", Ray{{2, 0, -10}, {0, 0, 1}}, Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), std::nullopt},
        {"origin inside box", Ray{{0.5f, 0, 0}, {1, 0, 0}}, Box({0, 0, 0}, unit), 0.0f},
        {"origin inside capsule", Ray{{0, 0.9f, 0}, {1, 0, 0}}, Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), 0.0f},
    };
    for (const RayCase& c : cases) {
        std::optional<float> got = RayDistance(c.ray, c.shape);
        // Has to be an ASSERT: once both sides agree on hit or miss, a value in got means the
        // expected distance can be read too.
        ASSERT_EQ(got.has_value(), c.distance.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.distance, 1e-4f) << c.name;
        }
    }
}

}  // namespace
}  // namespace engine
