// physics: the scene's trigger contacts, body motion and ray picks.
//
// Colliders and bodies register themselves when they wake. Each fixed step moves the
// non-kinematic bodies by their velocity, then finds overlapping collider pairs on a uniform
// grid and raises OnTriggerEnter on both colliders' objects once per overlap. A pair counts
// only when at least one side is a trigger and at least one side belongs to a Rigidbody (on
// the collider's object or an ancestor); colliders of one body never pair.
//
// The step is built for thousands of solid zombies beside a few hundred triggers: it keeps the
// list of triggers and copies of every collider's and body's fields it needs (each told of
// every change, see collider.h and rigidbody.h), so per solid it reads one entry in a row and
// its object's first cache line, and a kinematic body nothing pushed costs it nothing. Only the
// triggers go into grids (those on a live body, which every solid looks up, apart from the rest,
// which only solids with a body look up); the triggers pair among themselves by a sweep along
// the road.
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
class Transform;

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

    float cellSize() const { return bodiedGrid_.cellSize(); }
    void SetCellSize(float size) {
        bodiedGrid_.SetCellSize(size);
        unbodiedGrid_.SetCellSize(size);
    }

    // Live registered colliders and pairs currently in contact (for tests and the console).
    std::size_t colliderCount() const;
    std::size_t contactCount() const { return contacts_.size(); }

    // ---- registration (called by Collider and Rigidbody)
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // The collider's isTrigger, or its enabled() && alive(), changed.
    void SetTrigger(std::uint32_t slot, bool trigger);
    void SetColliderEnabled(std::uint32_t slot, bool enabled) { hot_[slot].enabled = enabled; }
    // The body has acceleration pending for the next step; its alive() changed.
    void MarkPushed(std::uint32_t bodySlot) { bodyFlags_[bodySlot] |= kPushed; }
    void SetBodyAlive(std::uint32_t bodySlot, bool alive) { bodies_[bodySlot].alive = alive; }

private:
    static constexpr std::uint32_t kNoBody = ~std::uint32_t{0};
    // Solids up to this wide in x and z (a zombie) look up the triggers in one cell of the grid.
    static constexpr float kNarrowSolid = 1.0f;
    // What the step reads of one registered collider, in a row with the others: its object and
    // copies of the collider's own values, so the step never reads a collider (see collider.h for
    // how the copies stay exact).
    struct Hot {
        const GameObject* object = nullptr;  // the collider's object, fixed for its life
        Vec3 center{0.0f};
        // A box's size; a sphere's radius in x; a capsule's radius, height and reach in x, y, z
        // (reach: how far its volume can lie from the object's position at scale 1).
        Vec3 size{0.0f};
        std::int32_t direction = 0;        // a capsule's axis
        std::uint32_t bodySlot = kNoBody;  // into bodies_, with the generation it had then
        std::uint32_t bodyGeneration = 0;
        std::uint8_t kind = 0;  // ShapeKind
        bool used = false;
        bool trigger = false;  // isTrigger
        bool enabled = false;  // enabled() && alive()
    };
    // The rest of a registered collider. The raw pointer stays valid while used: a collider
    // leaves in its OnDestroy, before it is freed.
    struct Entry {
        Collider* collider = nullptr;
        Ref<Collider> ref;               // for callbacks, which may remove it mid-pass
        std::uint32_t triggerIndex = 0;  // into triggerSlots_, while a trigger
    };
    // One registered body (null once it left; the generation then moves on).
    struct BodyRecord {
        Rigidbody* body = nullptr;
        std::uint32_t generation = 0;
        bool alive = false;  // the body's alive(), told on every change
    };
    struct Live {  // one active collider in this step
        WorldShape shape;
        std::uint32_t slot = 0;
        std::uint32_t bodyId = 0;  // bodies_ slot + 1; 0: no body
        const GameObject* object = nullptr;
    };
    // bodyFlags_: what the step must look at for a body. A kinematic body that nothing pushed
    // has neither and costs the step nothing.
    static constexpr std::uint8_t kMoves = 1;   // not kinematic when last read
    static constexpr std::uint8_t kPushed = 2;  // acceleration pending

    void MoveBodies(float fixedDt);
    void MoveBody(Rigidbody& body, float fixedDt);
    void ReadKinematicFlags();
    void ReadShapeValues(std::uint32_t slot);
    WorldShape ShapeOf(std::uint32_t slot) const;
    std::uint32_t BodyIdOf(const Hot& hot) const;
    void GatherTriggers();
    void PairTriggers();
    void FindContacts();
    static bool CapsuleOutOf(const Hot& entry, const Transform& own, const Aabb& reach);
    void TestPair(const Live& a, std::uint32_t trigger);
    void RaiseEnters();
    void FreeSlot(std::uint32_t slot);
    // A removed body keeps its record until it leaves, but no longer makes pairs.
    bool BodyLive(std::uint32_t bodyId) const { return bodyId != 0 && bodies_[bodyId - 1].alive; }
    void BindBody(Hot& hot);
    void BindBodiesBelow(GameObject& object);

    std::vector<Hot> hot_;  // per collider slot
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeSlots_;
    // A freed slot is reused only after a step ran without it, so no old pair names it.
    std::vector<std::uint32_t> pendingFree_;
    std::vector<std::uint32_t> freeing_;
    std::uint64_t shapeWrites_ = 0;            // ShapeWrites::writes when the copies were last taken
    std::vector<std::uint32_t> triggerSlots_;  // every registered trigger, in no order
    std::vector<BodyRecord> bodies_;
    std::vector<std::uint8_t> bodyFlags_;  // per bodies_ slot, kMoves | kPushed
    std::vector<std::uint32_t> freeBodies_;
    std::uint64_t kinematicWrites_ = 0;  // KinematicWrites::writes when the flags were last read
    std::vector<Live> triggers_;         // the live triggers of this step
    std::vector<Aabb> triggerBounds_;
    struct SweepItem {
        float minZ;
        std::uint32_t index;  // into triggers_
    };
    std::vector<SweepItem> sweep_;
    // This step's triggers are listed those on a live body first (the first bodiedCount_), each
    // part with its grid.
    std::uint32_t bodiedCount_ = 0;
    Aabb bodiedReach_;  // holds every trigger on a live body in this step, widened for rounding
    SpatialGrid bodiedGrid_;
    SpatialGrid unbodiedGrid_;
    PairSet contacts_;  // pairs overlapping after the last step
    PairSet current_;   // pairs overlapping in this step
    std::vector<std::uint64_t> entered_;
    std::vector<std::uint32_t> seen_;  // per trigger: the last search that visited it
};

}  // namespace engine
