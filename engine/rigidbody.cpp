// rigidbody: forces queued for the next fixed step, and registration with the physics.
#include "engine/rigidbody.h"

#include "engine/physics.h"
#include "engine/scene.h"

namespace engine {

Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf(other),
      velocity(other.velocity),
      isKinematic(other.isKinematic),
      useGravity(other.useGravity),
      mass(other.mass) {}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    float inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            pendingAcceleration_ += mode == ForceMode::Force ? force * inverseMass : force;
            // The step visits only the bodies it was told about (and the moving ones).
            if (physicsSlot_ != kNoSlot) scene().physics().MarkPushed(physicsSlot_);
            break;
        case ForceMode::Impulse:
            velocity += force * inverseMass;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::OnStateChanged() {
    if (physicsSlot_ != kNoSlot) scene().physics().SetBodyAlive(physicsSlot_, alive());
}

void Rigidbody::Awake() {
    scene().physics().AddBody(*this);
}

void Rigidbody::OnDestroy() {
    scene().physics().RemoveBody(*this);
}

}  // namespace engine
