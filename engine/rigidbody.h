// rigidbody: a body that moves in the fixed step and lets its object's colliders register
// trigger contacts.
//
// Non-kinematic bodies move by velocity × fixed step, after gravity (when useGravity) and the
// forces added since the last step change the velocity. Kinematic bodies are moved only by the
// game (through their transform); the physics never moves them, but they still count as
// bodies for contacts.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/physics_shapes.h"

namespace engine {

enum class ForceMode {
    Force,           // force, divided by mass, over the step
    Acceleration,    // acceleration over the step, mass ignored
    Impulse,         // instant change of momentum, divided by mass
    VelocityChange,  // instant change of velocity
};

// Writes of the bodies' isKinematic.
struct KinematicWrites {
    static inline std::uint64_t writes = 0;
};

class Rigidbody : public ComponentOf<Rigidbody> {
public:
    static constexpr std::string_view kTypeName = "Rigidbody";

    Vec3 velocity{0.0f};
    // Written by game code at any time; the physics keeps a copy of every body's flag and takes
    // them afresh after any write.
    Counted<bool, KinematicWrites> isKinematic = false;
    bool useGravity = false;
    float mass = 1.0f;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);  // a copy is not registered anywhere yet
    Rigidbody& operator=(const Rigidbody&) = delete;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Physics;
    void OnStateChanged() override;
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    Vec3 pendingAcceleration_{0.0f};
    std::uint32_t physicsSlot_ = kNoSlot;
};

}  // namespace engine
