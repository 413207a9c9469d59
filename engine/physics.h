// physics: the scene's trigger contacts, body motion and ray picks.
//
// Colliders and bodies register themselves when they wake. Each fixed step moves the
// non-kinematic bodies by their velocity, then finds overlapping collider pairs on a uniform
// grid and raises OnTriggerEnter on both colliders' objects once per overlap. A pair counts
// only when at least one side is a trigger and at least one side belongs to a Rigidbody (on
// the collider's object or an ancestor); colliders of one body never pair.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics_grid.h"
#include "engine/physics_shapes.h"
#include "engine/ref.h"

namespace engine {

class Scene;
class GameObject;
class Collider;
class Rigidbody;

struct RaycastHit {
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    static constexpr float kDefaultCellSize = 4.0f;
    // Gravity for bodies with useGravity (units per second squared, along -y).
    static constexpr float kGravity = 9.81f;

    explicit Physics(float cellSize = kDefaultCellSize);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // One fixed step: bodies move, then trigger contacts are raised.
    void Step(Scene& scene, float fixedDt);

    // Nearest collider hit by the ray (triggers included), up to maxDistance.
    // Shapes are read from the transforms as they are now.
    std::optional<RaycastHit> Raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity()) const;

    float cellSize() const { return grid_.cellSize(); }
    void SetCellSize(float size) { grid_.SetCellSize(size); }

    // Live registered colliders and pairs currently in contact (for tests and the console).
    std::size_t colliderCount() const;
    std::size_t contactCount() const { return contacts_.size(); }

    // ---- registration (called by Collider and Rigidbody)
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

private:
    // One registered collider. The raw pointers stay valid while `used`: a collider leaves in its
    // OnDestroy, before it is freed. The step reads them instead of the Ref table.
    struct Entry {
        Collider* collider = nullptr;
        const GameObject* object = nullptr;  // the collider's object, fixed for its life
        Ref<Collider> ref;                   // for callbacks, which may remove it mid-pass
        std::uint32_t bodySlot = kNoBody;    // into bodies_, with the generation it had then
        std::uint32_t bodyGeneration = 0;
        std::uint8_t kind = 0;  // ShapeKind
        bool used = false;
    };
    // One registered body (null once it left; the generation then moves on).
    struct BodyRecord {
        Rigidbody* body = nullptr;
        std::uint32_t generation = 0;
    };
    struct Live {  // one active collider in this step
        WorldShape shape;
        std::uint32_t slot = 0;
        std::uint32_t bodyId = 0;  // bodies_ slot + 1; 0: no body
        bool trigger = false;
        const GameObject* object = nullptr;
    };
    static constexpr std::uint32_t kNoBody = ~std::uint32_t{0};

    void MoveBodies(float fixedDt);
    void GatherLive();
    void FindContacts();
    void RaiseEnters();
    void FreeSlot(std::uint32_t slot);
    // A removed body still counts until it leaves; whether it was removed is read only for pairs
    // that overlap, so the step does not touch every body.
    bool BodyLive(std::uint32_t bodyId) const;
    void BindBody(Entry& entry);
    void BindBodiesBelow(GameObject& object);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeSlots_;
    // A freed slot is reused only after a step ran without it, so no old pair names it.
    std::vector<std::uint32_t> pendingFree_;
    std::vector<std::uint32_t> freeing_;
    std::vector<BodyRecord> bodies_;
    std::vector<std::uint32_t> freeBodies_;
    std::vector<Live> live_;
    std::vector<Aabb> liveBounds_;
    std::vector<std::uint32_t> triggers_;  // live indexes of the triggers, in grid order
    std::vector<Aabb> triggerBounds_;
    SpatialGrid grid_;
    PairSet contacts_;  // pairs overlapping after the last step
    PairSet current_;   // pairs overlapping in this step
    std::vector<std::uint64_t> entered_;
    std::vector<std::uint32_t> seen_;  // per trigger: the last search that visited it
};

}  // namespace engine
