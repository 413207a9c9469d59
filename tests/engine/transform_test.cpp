// Transform: world values through parents, reparenting, moves and turns, Euler angles.
#include "engine/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>

#include "engine/scene.h"

namespace {

using engine::Quat;
using engine::Vec3;

::testing::AssertionResult Near(Vec3 a, Vec3 b) {
    // The tolerance is absolute and applies to each component on its own, so expected values
    // should stay small: float rounding near 10 is about 1e-6, far below 1e-4, but near 10000 it
    // would be larger than the tolerance.
    if (glm::all(glm::epsilonEqual(a, b, 1e-4f))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// A positive angle turns +z towards +x: Yaw(90) takes (0, 0, 1) to (1, 0, 0). The expected values
// of the tests below depend on this direction.
Quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3{0.0f, 1.0f, 0.0f});
}

TEST(Transform, WorldValuesComposeThroughParents) {
    engine::Scene scene;
    auto& parent = scene.CreateGameObject("car").transform();
    auto& child = scene.CreateGameObject("gun", &parent.gameObject()).transform();
    parent.SetLocalPosition({10.0f, 0.0f, 0.0f});
    parent.SetLocalRotation(Yaw(90.0f));
    parent.SetLocalScale(Vec3{2.0f});
    child.SetLocalPosition({0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(Near(child.position(), {12.0f, 0.0f, 0.0f}));  // +z turned to +x, doubled
    EXPECT_TRUE(Near(child.forward(), {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(child.lossyScale(), Vec3{2.0f}));
    // A world position is taken back through the parent in reverse order. The offset from the
    // parent is (0, 0, -4), undoing the 90 degree yaw gives (4, 0, 0), and dividing by the scale
    // of 2 gives (2, 0, 0).
    child.SetPosition({10.0f, 0.0f, -4.0f});
    EXPECT_TRUE(Near(child.localPosition(), {2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(parent.InverseTransformPoint(child.position()), child.localPosition()));
}

TEST(Transform, SetParentKeepsWorldOrLocalValues) {
    for (bool worldStays : {true, false}) {
        engine::Scene scene;
        auto& parent = scene.CreateGameObject("p").transform();
        auto& child = scene.CreateGameObject("c").transform();
        parent.SetPosition({5.0f, 0.0f, 0.0f});
        parent.SetRotation(Yaw(180.0f));
        child.SetPosition({1.0f, 2.0f, 3.0f});
        child.SetParent(&parent, worldStays);
        EXPECT_EQ(parent.childCount(), 1u);
        // A parented object leaves the list of roots, so only the parent is counted.
        EXPECT_EQ(scene.roots().size(), 1u);
        if (worldStays) {
            EXPECT_TRUE(Near(child.position(), {1.0f, 2.0f, 3.0f}));
            // The parent faces -z, so keeping the child's world facing means its local rotation
            // had to change to cancel the half turn.
            EXPECT_TRUE(Near(child.forward(), {0.0f, 0.0f, 1.0f}));
        } else {
            EXPECT_TRUE(Near(child.localPosition(), {1.0f, 2.0f, 3.0f}));
            // With the local values kept, the half turn takes (1, 2, 3) to (-1, 2, -3), and the
            // parent's position adds 5 to x.
            EXPECT_TRUE(Near(child.position(), {4.0f, 2.0f, -3.0f}));
        }
        child.SetParent(nullptr);
        EXPECT_EQ(scene.roots().size(), 2u);
        // This first call is legal, as both are roots by now, and puts the parent under the child.
        // The next one would close the loop, so it must leave the child without a parent.
        parent.SetParent(&child);  // cycles are refused
        child.SetParent(&parent);
        EXPECT_EQ(child.parent(), nullptr);
    }
}

TEST(Transform, TranslateRotateAndLookAt) {
    engine::Scene scene;
    auto& t = scene.CreateGameObject("t").transform();
    t.SetRotation(Yaw(90.0f));
    // Without a space argument the move follows the object's own axes: 2 along its forward, which
    // the yaw has turned to +x.
    t.Translate({0.0f, 0.0f, 2.0f});
    EXPECT_TRUE(Near(t.position(), {2.0f, 0.0f, 0.0f}));
    t.Translate({0.0f, 0.0f, 2.0f}, engine::Space::World);
    EXPECT_TRUE(Near(t.position(), {2.0f, 0.0f, 2.0f}));
    t.Rotate({0.0f, 90.0f, 0.0f});
    EXPECT_TRUE(Near(t.forward(), {0.0f, 0.0f, -1.0f}));
    struct Case {
        Vec3 target;
    };
    // Seen from (2, 0, 2) these lie ahead, to the left, 45 degrees up, and straight up, where
    // forward is parallel to world up and gives no sideways axis by itself.
    for (Case c : {Case{{2.0f, 0.0f, 12.0f}}, Case{{-8.0f, 0.0f, 2.0f}}, Case{{2.0f, 5.0f, 7.0f}},
                   Case{{2.0f, 9.0f, 2.0f}}}) {
        t.LookAt(c.target);
        EXPECT_TRUE(Near(t.forward(), glm::normalize(c.target - t.position())));
    }
}

// The world-up rotation is worked out from half angles, not from the matrix of the three axes:
// both must give the same turn (a quaternion and its negative are the same turn), of unit length,
// for every way of facing, backwards and nearly straight up included, at any length.
TEST(Transform, LookRotationAgreesWithTheAxesMatrix) {
    const Vec3 directions[] = {
        {0.0f, 0.0f, 1.0f},     {0.0f, 0.0f, -1.0f},      {1.0f, 0.0f, 0.0f},    {-3.0f, 0.0f, 0.0f},
        {0.2f, -0.1f, -40.0f},  {-0.0001f, 0.0f, -2.0f},  {5.0f, 2.0f, 0.0001f}, {-7.0f, -3.0f, 0.5f},
        {0.001f, 1.0f, 0.002f}, {0.0f, -1.0f, 1e-7f},     {0.0f, 2.0f, 0.0f},    {3e-5f, -2e-5f, -1e-5f},
        {2e6f, 1e5f, -3e6f},    {-0.5f, 0.866f, -0.001f},
    };
    for (const Vec3 d : directions) {
        const Quat fast = engine::LookRotation(d);
        const Quat matrix = engine::LookRotationFromAxes(d, Vec3{0.0f, 1.0f, 0.0f});
        EXPECT_NEAR(glm::length(fast), 1.0f, 1e-6f) << d.x << " " << d.y << " " << d.z;
        // The dot product is the cosine of half the angle between the two turns. It is flat near
        // 1, so this tolerance still admits about 0.16 degrees; the next check holds the facing
        // more tightly.
        EXPECT_NEAR(std::fabs(glm::dot(fast, matrix)), 1.0f, 1e-6f) << d.x << " " << d.y << " " << d.z;
        EXPECT_TRUE(Near(fast * Vec3{0.0f, 0.0f, 1.0f}, glm::normalize(d)));
    }
}

TEST(Transform, EulerAnglesRoundTrip) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    // A zero forward marks a row that checks only the round trip. Angles are compared as numbers,
    // so they must come back between 0 and 360: 350 returned as -10 would fail although the turn
    // is the same.
    const Case cases[] = {
        {{0.0f, 90.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{30.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.8660254f}},  // positive x pitches down
        {{10.0f, 200.0f, 45.0f}, {}},
        {{350.0f, 15.0f, 300.0f}, {}},
    };
    for (const Case& c : cases) {
        const Quat q = engine::QuatFromEuler(c.euler);
        EXPECT_TRUE(Near(engine::EulerFromQuat(q), c.euler));
        if (c.forward != Vec3{}) {
            EXPECT_TRUE(Near(q * Vec3{0.0f, 0.0f, 1.0f}, c.forward));
        }
    }
}

}  // namespace
