// collider: world-space volumes of sphere, box and capsule colliders, and their registration.
#include "engine/collider.h"

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {

// Keeps the physics in step with each collider: Awake registers it, OnDestroy removes it, and
// trigger or enabled changes in between are passed on through its slot. A copy starts without a
// slot and registers at its own Awake. World shapes are worked out from the transform on every
// call.
Collider::Collider(const Collider& other)
    : Component(other),
      isTrigger(*this, other.isTrigger),
      center(other.center),
      ignoreRaycast(other.ignoreRaycast) {}

TriggerFlag& TriggerFlag::operator=(bool value) {
    if (value == value_) return *this;
    value_ = value;
    // Without a slot there is no entry to update, so the value just stays in the flag.
    if (owner_->physicsSlot_ != Collider::kNoSlot)
        owner_->scene().physics().SetTrigger(owner_->physicsSlot_, value);
    return *this;
}

void Collider::OnStateChanged() {
    if (physicsSlot_ != kNoSlot) scene().physics().SetColliderEnabled(physicsSlot_, enabled() && alive());
}

void Collider::Awake() {
    scene().physics().AddCollider(*this);
}

void Collider::OnDestroy() {
    scene().physics().RemoveCollider(*this);
}

WorldShape SphereCollider::worldShape() const {
    return MakeShape(SphereOn(transform(), center, radius));
}

WorldShape BoxCollider::worldShape() const {
    return MakeShape(BoxOn(transform(), center, size));
}

WorldShape CapsuleCollider::worldShape() const {
    return MakeShape(CapsuleOn(transform(), center, radius, height, direction));
}

}  // namespace engine
