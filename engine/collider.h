// collider: trigger and contact volumes on objects (sphere, box, capsule).
//
// A collider follows its object's transform: centre, rotation and scale come from it. It
// joins the scene's physics when it wakes and leaves when it is removed; while disabled or
// inactive in the hierarchy it takes part in nothing. isTrigger may change at any time (a dying
// zombie turns its collider into a trigger); the next fixed step reads it.
// It belongs to the nearest Rigidbody on its object or an ancestor, looked up when the collider
// or a body wakes. OnTriggerEnter(other) reaches every live component of the collider's object,
// enabled or not, as long as both sides are still live.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/physics_shapes.h"

namespace engine {

class Physics;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's local space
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
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    void OnStateChanged() override { enabledAndAlive_ = enabled() && alive(); }
    std::uint32_t physicsSlot_ = kNoSlot;
    // enabled() && alive(), in the same cache line as the shape's fields: the step reads only that.
    bool enabledAndAlive_ = true;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "SphereCollider";
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    WorldShape worldShape() const override;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    Vec3 size{1.0f};  // full edge lengths, scaled by the object's scale
    WorldShape worldShape() const override;
};

class CapsuleCollider : public ComponentOf<CapsuleCollider, Collider> {
public:
    static constexpr std::string_view kTypeName = "CapsuleCollider";
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z
    WorldShape worldShape() const override;
};

}  // namespace engine
