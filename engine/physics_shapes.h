// physics_shapes: world-space collision volumes, their overlap tests and ray tests.
//
// Plain value types and functions, independent of the scene, so the contact pass and the
// ray pick share one exact geometry. Boxes are oriented (rotation and half extents already
// scaled); capsules are a segment plus a radius.
#pragma once

#include <optional>

#include "engine/math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

struct SphereShape {
    Vec3 center{0.0f};
    float radius = 0.5f;
};

struct BoxShape {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 halfExtents{0.5f};
};

struct CapsuleShape {
    Vec3 a{0.0f};  // centre of one end cap
    Vec3 b{0.0f};  // centre of the other
    float radius = 0.5f;
};

// One of the three volumes (read the member that `kind` names). Kept small: the contact pass
// stores one per live collider every step.
struct WorldShape {
    enum class Kind { Sphere, Box, Capsule };
    WorldShape() : sphere{} {}
    Kind kind = Kind::Sphere;
    union {
        SphereShape sphere;
        BoxShape box;
        CapsuleShape capsule;
    };
};

inline WorldShape MakeShape(const SphereShape& s) {
    WorldShape w;
    w.kind = WorldShape::Kind::Sphere;
    w.sphere = s;
    return w;
}
inline WorldShape MakeShape(const BoxShape& b) {
    WorldShape w;
    w.kind = WorldShape::Kind::Box;
    w.box = b;
    return w;
}
inline WorldShape MakeShape(const CapsuleShape& c) {
    WorldShape w;
    w.kind = WorldShape::Kind::Capsule;
    w.capsule = c;
    return w;
}

inline Aabb BoundsOf(const CapsuleShape& capsule) {
    const Vec3 r(capsule.radius);
    return {glm::min(capsule.a, capsule.b) - r, glm::max(capsule.a, capsule.b) + r};
}
inline Aabb BoundsOf(const WorldShape& shape) {
    switch (shape.kind) {
        case WorldShape::Kind::Sphere:
            return {shape.sphere.center - Vec3(shape.sphere.radius),
                    shape.sphere.center + Vec3(shape.sphere.radius)};
        case WorldShape::Kind::Box: {
            const glm::mat3 r = glm::mat3_cast(shape.box.rotation);
            Vec3 extent{0.0f};
            for (int axis = 0; axis < 3; ++axis) extent += glm::abs(r[axis]) * shape.box.halfExtents[axis];
            return {shape.box.center - extent, shape.box.center + extent};
        }
        case WorldShape::Kind::Capsule:
            return BoundsOf(shape.capsule);
    }
    return {};
}
// All six comparisons at once, one branch for the caller: in the contact pass most boxes miss,
// each on a different side.
inline bool AabbOverlap(const Aabb& a, const Aabb& b) {
    return static_cast<bool>((a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.y <= b.max.y) &
                             (b.min.y <= a.max.y) & (a.min.z <= b.max.z) & (b.min.z <= a.max.z));
}

// True when the two closed volumes share a point (touching counts).
bool Overlap(const WorldShape& a, const WorldShape& b);

// Distance along the ray to the first point of the volume (0 when the origin is inside).
std::optional<float> RayDistance(const Ray& ray, const WorldShape& shape);

}  // namespace engine
