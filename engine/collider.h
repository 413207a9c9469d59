// collider: trigger and contact volumes on objects (sphere, box, capsule).
//
// A collider follows its object's transform: centre, rotation and scale come from it. It
// joins the scene's physics when it wakes and leaves when it is removed; while disabled or
// inactive in the hierarchy it takes part in nothing. isTrigger and the shape's values may change
// at any time (a dying zombie turns its collider into a trigger); the next fixed step reads them.
// It belongs to the nearest Rigidbody on its object or an ancestor, looked up when the collider
// or a body wakes. OnTriggerEnter(other) reaches every live component of the collider's object,
// enabled or not, as long as both sides are still live.
//
// The physics keeps its own copy of what the step needs from each collider (the shape's values,
// isTrigger, enabled), so a step reads no collider at all: every field it copies is written
// through a type that tells it, and game code still sets and reads them like plain fields.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/physics_shapes.h"
#include "engine/transform.h"

namespace engine {

class Physics;
class Collider;

// A value set and read like a plain field. Every write, to any value of the same Family, moves
// Family::writes on: while that count stands still, copies taken of all of them are exact.
// A copy made by copying the owner is not a write (a copied component registers afresh).
template <class T, class Family>
class Counted {
public:
    constexpr Counted(const T& value) : value_(value) {}  // NOLINT: implicit, like the plain type
    Counted(const Counted&) = default;
    Counted& operator=(const T& value) {
        value_ = value;
        ++Family::writes;
        return *this;
    }
    Counted& operator=(const Counted& other) { return *this = other.value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the plain type
    const T& value() const { return value_; }

private:
    T value_;
};

// Writes of the colliders' shape values (centre, radius, size, height, direction).
struct ShapeWrites {
    static inline std::uint64_t writes = 0;
};
template <class T>
using ShapeValue = Counted<T, ShapeWrites>;

// isTrigger: set and read like a plain bool. A change reaches the physics at once (triggers turn
// up and go mid-game), so it keeps the list of triggers and never reads every collider to find
// the few.
class TriggerFlag {
public:
    explicit TriggerFlag(Collider& owner, bool value = false) : owner_(&owner), value_(value) {}
    TriggerFlag(const TriggerFlag&) = delete;
    TriggerFlag& operator=(bool value);
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copies one bool, safe on itself.
    TriggerFlag& operator=(const TriggerFlag& other) { return *this = other.value_; }
    operator bool() const { return value_; }  // NOLINT: reads like a bool

private:
    Collider* owner_;
    bool value_;
};

class Collider : public Component {
public:
    TriggerFlag isTrigger{*this};
    ShapeValue<Vec3> center{Vec3(0.0f)};  // in the object's local space
    // Left out of ray picks (taps): volumes that only sense contacts, such as a shield around the
    // car or a marker across the road, must not catch the pointer meant for what lies behind them.
    bool ignoreRaycast = false;

    Collider() = default;
    Collider(const Collider& other);  // a copy is not registered anywhere yet
    Collider& operator=(const Collider&) = delete;

    // The volume in world space as the transform stands now.
    virtual WorldShape worldShape() const = 0;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Physics;
    friend class TriggerFlag;
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    void OnStateChanged() override;
    std::uint32_t physicsSlot_ = kNoSlot;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "SphereCollider";
    ShapeValue<float> radius = 0.5f;  // scaled by the largest axis of the object's scale
    WorldShape worldShape() const override;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    ShapeValue<Vec3> size{Vec3(1.0f)};  // full edge lengths, scaled by the object's scale
    WorldShape worldShape() const override;
};

class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "CapsuleCollider";
    ShapeValue<float> radius = 0.5f;
    ShapeValue<float> height = 2.0f;  // end to end, caps included
    ShapeValue<int> direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z
    WorldShape worldShape() const override;
};

// ---- the volumes on a transform, from a collider's values: one code for worldShape and for
// the physics step, which passes its copies of the values. Inline, for the step's sake.

namespace collider_shapes {

inline float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// The object's world pose, read straight from the local values for a root object (the usual
// case for thousands of zombies: no walk up the tree, no calls).
struct Pose {
    const Transform& transform;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool root;
};

inline Pose RootPose(const Transform& t) {
    return {t, t.localPosition(), t.localRotation(), t.localScale(), true};
}

inline Pose WorldPose(const Transform& t) {
    if (t.parent() == nullptr) return RootPose(t);
    return {t, t.position(), t.rotation(), t.lossyScale(), false};
}

inline Vec3 WorldPoint(const Pose& pose, Vec3 local) {
    if (!pose.root) return pose.transform.TransformPoint(local);
    if (local == Vec3(0.0f)) return pose.position;
    return pose.position + pose.rotation * (pose.scale * local);
}

}  // namespace collider_shapes

inline SphereShape SphereOn(const Transform& t, Vec3 center, float radius) {
    using namespace collider_shapes;
    const Pose pose = WorldPose(t);
    const Vec3 s = pose.scale;
    return SphereShape{WorldPoint(pose, center), radius * MaxAbs(MaxAbs(s.x, s.y), s.z)};
}

inline BoxShape BoxOn(const Transform& t, Vec3 center, Vec3 size) {
    using namespace collider_shapes;
    const Pose pose = WorldPose(t);
    return BoxShape{WorldPoint(pose, center), pose.rotation, glm::abs(size * pose.scale) * 0.5f};
}

// The capsule's axis in the world is a column of the rotation's matrix, written out for the one
// axis needed (this runs for every zombie every fixed step; the step passes a root's pose, known
// to be one, so its code has no branch on it).
[[gnu::always_inline]] inline CapsuleShape CapsuleOnPose(const collider_shapes::Pose& pose, Vec3 center,
                                                         float radius, float height, int direction) {
    using namespace collider_shapes;
    const Vec3 s = pose.scale;
    const Quat& q = pose.rotation;
    Vec3 axisDirection;
    float radiusScale;
    float axisScale;
    switch (direction <= 0 ? 0 : direction >= 2 ? 2 : 1) {
        case 0:
            axisDirection = {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z),
                             2.0f * (q.x * q.z - q.w * q.y)};
            radiusScale = MaxAbs(s.y, s.z);
            axisScale = s.x;
            break;
        case 1:
            axisDirection = {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                             2.0f * (q.y * q.z + q.w * q.x)};
            radiusScale = MaxAbs(s.x, s.z);
            axisScale = s.y;
            break;
        default:
            axisDirection = {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                             1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
            radiusScale = MaxAbs(s.x, s.y);
            axisScale = s.z;
            break;
    }
    const float r = radius * radiusScale;
    const float halfSegment = std::max(height * std::fabs(axisScale) * 0.5f - r, 0.0f);
    const Vec3 along = axisDirection * halfSegment;
    const Vec3 c = WorldPoint(pose, center);
    return CapsuleShape{c - along, c + along, r};
}

inline CapsuleShape CapsuleOn(const Transform& t, Vec3 center, float radius, float height, int direction) {
    return CapsuleOnPose(collider_shapes::WorldPose(t), center, radius, height, direction);
}

}  // namespace engine
