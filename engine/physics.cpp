// physics: collider registry, body motion, the trigger contact pass and ray picks.
#include "engine/physics.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine {
namespace {

constexpr std::uint32_t kNotSeen = ~std::uint32_t{0};

// OnTriggerEnter(other) on every live component of `self`, while both sides stay live.
void NotifyEnter(const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* selfCollider = self.Get();
    if (selfCollider == nullptr) return;
    GameObject& object = selfCollider->gameObject();
    Ref<GameObject> objectRef(&object);
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (!objectRef || !object.activeInHierarchy()) return;
        Collider* otherCollider = other.Get();
        if (otherCollider == nullptr || !otherCollider->gameObject().alive()) return;
        Component& component = object.componentAt(i);
        if (component.alive()) component.OnTriggerEnter(*otherCollider);
    }
}

}  // namespace

Physics::Physics(float cellSize) : grid_(cellSize) {}
Physics::~Physics() = default;

// ---- registration

namespace {
enum ShapeKind : std::uint8_t { kSphere, kBox, kCapsule, kOtherShape };

ShapeKind KindOf(const Collider& collider) {
    if (dynamic_cast<const SphereCollider*>(&collider) != nullptr) return kSphere;
    if (dynamic_cast<const BoxCollider*>(&collider) != nullptr) return kBox;
    if (dynamic_cast<const CapsuleCollider*>(&collider) != nullptr) return kCapsule;
    return kOtherShape;
}

// The collider's world volume without a virtual call for the engine's own shapes.
WorldShape ShapeOf(const Collider& collider, std::uint8_t kind) {
    switch (kind) {
        case kSphere:
            return static_cast<const SphereCollider&>(collider).SphereCollider::worldShape();
        case kBox:
            return static_cast<const BoxCollider&>(collider).BoxCollider::worldShape();
        case kCapsule:
            return static_cast<const CapsuleCollider&>(collider).CapsuleCollider::worldShape();
        default:
            return collider.worldShape();
    }
}

}  // namespace

void Physics::AddCollider(Collider& collider) {
    if (collider.physicsSlot_ != Collider::kNoSlot) return;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& entry = entries_[slot];
    entry.collider = &collider;
    entry.object = &collider.gameObject();
    entry.ref = Ref<Collider>(&collider);
    entry.kind = KindOf(collider);
    BindBody(entry);
    entry.used = true;
    collider.physicsSlot_ = slot;
}

void Physics::RemoveCollider(Collider& collider) {
    std::uint32_t slot = collider.physicsSlot_;
    collider.physicsSlot_ = Collider::kNoSlot;
    if (slot < entries_.size() && entries_[slot].used && entries_[slot].collider == &collider) FreeSlot(slot);
}

// A collider belongs to the nearest Rigidbody on its object or an ancestor (a compound body).
void Physics::BindBody(Entry& entry) {
    entry.bodySlot = kNoBody;
    for (const Transform* t = &entry.object->transform(); t != nullptr; t = t->parent())
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) {
            if (body->physicsSlot_ < bodies_.size() && bodies_[body->physicsSlot_].body == body) {
                entry.bodySlot = body->physicsSlot_;
                entry.bodyGeneration = bodies_[body->physicsSlot_].generation;
            }
            return;
        }
}

void Physics::BindBodiesBelow(GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.componentAt(i));
        if (collider != nullptr && collider->physicsSlot_ < entries_.size() &&
            entries_[collider->physicsSlot_].collider == collider)
            BindBody(entries_[collider->physicsSlot_]);
    }
    for (Transform* child : object.transform().children()) BindBodiesBelow(child->gameObject());
}

void Physics::AddBody(Rigidbody& body) {
    if (body.physicsSlot_ != Rigidbody::kNoSlot) return;
    std::uint32_t slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(bodies_.size());
        bodies_.emplace_back();
    }
    bodies_[slot].body = &body;
    body.physicsSlot_ = slot;
    BindBodiesBelow(body.gameObject());
}

// The record's generation moves on, so colliders bound to the body read it gone; the slot may be
// reused at once.
void Physics::RemoveBody(Rigidbody& body) {
    std::uint32_t slot = body.physicsSlot_;
    body.physicsSlot_ = Rigidbody::kNoSlot;
    if (slot >= bodies_.size() || bodies_[slot].body != &body) return;
    BodyRecord& record = bodies_[slot];
    record.body = nullptr;
    ++record.generation;
    freeBodies_.push_back(slot);
}

bool Physics::BodyLive(std::uint32_t bodyId) const {
    return bodyId != 0 && bodies_[bodyId - 1].body->alive();
}

void Physics::FreeSlot(std::uint32_t slot) {
    entries_[slot] = Entry{};
    pendingFree_.push_back(slot);
}

std::size_t Physics::colliderCount() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return e.used && e.collider->alive(); }));
}

// ---- step

void Physics::Step(Scene& scene, float fixedDt) {
    freeing_.swap(pendingFree_);
    pendingFree_.clear();
    MoveBodies(fixedDt);
    GatherLive();
    FindContacts();
    // Slots freed before this pass are in no pair of the new contact set: reusable now.
    freeSlots_.insert(freeSlots_.end(), freeing_.begin(), freeing_.end());
    freeing_.clear();
    RaiseEnters();
}

// Every body is read (isKinematic may change at any time), one cache line of it for a kinematic
// one; only moving ones touch their object.
void Physics::MoveBodies(float fixedDt) {
    constexpr std::size_t kAhead = 16;
    const std::size_t count = bodies_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && bodies_[i + kAhead].body != nullptr)
            __builtin_prefetch(&bodies_[i + kAhead].body->pendingAcceleration_);
        Rigidbody* body = bodies_[i].body;
        if (body == nullptr) continue;
        Vec3 acceleration = body->pendingAcceleration_;
        if (acceleration != Vec3(0.0f)) body->pendingAcceleration_ = Vec3(0.0f);
        if (body->isKinematic || !body->alive() || !body->gameObject().activeInHierarchy()) continue;
        if (body->useGravity) acceleration.y -= kGravity;
        body->velocity += acceleration * fixedDt;
        if (body->velocity != Vec3(0.0f)) {
            Transform& t = body->transform();
            t.SetPosition(t.position() + body->velocity * fixedDt);
        }
    }
}

void Physics::GatherLive() {
    live_.clear();
    liveBounds_.clear();
    triggers_.clear();
    triggerBounds_.clear();
    // Colliders and their objects live apart on the heap: the entries name both, so they are
    // asked for well ahead without waiting on either.
    constexpr std::uint32_t kAhead = 16;
    const auto count = static_cast<std::uint32_t>(entries_.size());
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        if (slot + kAhead < count && entries_[slot + kAhead].used) {
            // The collider's own fields (after the component's): its first line is not needed.
            __builtin_prefetch(&entries_[slot + kAhead].collider->isTrigger);
            __builtin_prefetch(entries_[slot + kAhead].object);  // flags and transform: one line
        }
        const Entry& entry = entries_[slot];
        if (!entry.used) continue;
        const Collider* collider = entry.collider;
        // isActiveAndEnabled, from the collider's copy of its flags
        if (!collider->enabledAndAlive_ || !entry.object->activeInHierarchy()) continue;
        Live& live = live_.emplace_back();
        live.slot = slot;
        live.object = entry.object;
        live.shape = ShapeOf(*collider, entry.kind);
        live.trigger = collider->isTrigger;
        live.bodyId = 0;
        if (entry.bodySlot != kNoBody) {
            const BodyRecord& record = bodies_[entry.bodySlot];
            if (record.generation == entry.bodyGeneration && record.body != nullptr) live.bodyId = entry.bodySlot + 1;
        }
        const Aabb& bounds = liveBounds_.emplace_back(BoundsOf(live.shape));
        if (live.trigger) {
            triggers_.push_back(static_cast<std::uint32_t>(live_.size() - 1));
            triggerBounds_.push_back(bounds);
        }
    }
}

void Physics::FindContacts() {
    // Only triggers go into the grid: a pair needs one, and they are few (bullets, markers,
    // shields) beside thousands of solid zombies, which only look the triggers up.
    current_.Clear();
    if (triggers_.empty()) return;
    grid_.Build(triggerBounds_.data(), triggerBounds_.size(), live_.size());
    seen_.assign(triggers_.size(), kNotSeen);
    for (std::uint32_t i = 0; i < live_.size(); ++i) {
        const Live& a = live_[i];
        const Aabb& boundsA = liveBounds_[i];
        grid_.Query(boundsA, [&](std::uint32_t k) {
            if (seen_[k] == i) return;
            seen_[k] = i;
            std::uint32_t j = triggers_[k];
            if (a.trigger && j <= i) return;  // a pair of triggers is taken from its first one
            const Live& b = live_[j];
            if ((a.bodyId | b.bodyId) == 0 || a.object == b.object || a.bodyId == b.bodyId) return;
            if (!AabbOverlap(boundsA, triggerBounds_[k]) || !Overlap(a.shape, b.shape)) return;
            if (!BodyLive(a.bodyId) && !BodyLive(b.bodyId)) return;
            current_.Insert(PairSet::Key(a.slot, b.slot));
        });
    }
}

void Physics::RaiseEnters() {
    entered_.clear();
    current_.ForEach([&](std::uint64_t key) {
        if (!contacts_.Contains(key)) entered_.push_back(key);
    });
    contacts_.swap(current_);
    std::sort(entered_.begin(), entered_.end());  // a repeatable order of callbacks
    for (std::uint64_t key : entered_) {
        // Copies: callbacks may register colliders and grow entries_.
        Ref<Collider> a = entries_[PairSet::First(key)].ref;
        Ref<Collider> b = entries_[PairSet::Second(key)].ref;
        if (!a || !b) continue;
        NotifyEnter(a, b);
        NotifyEnter(b, a);
    }
}

// ---- ray picks

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) const {
    std::optional<RaycastHit> best;
    for (const Entry& entry : entries_) {
        if (!entry.used || entry.collider->ignoreRaycast || !entry.collider->isActiveAndEnabled()) continue;
        Collider* collider = entry.collider;
        std::optional<float> t = RayDistance(ray, collider->worldShape());
        if (!t || *t > maxDistance || (best && *t >= best->distance)) continue;
        best = RaycastHit{&collider->gameObject(), collider, ray.origin + ray.direction * *t, *t};
    }
    return best;
}

}  // namespace engine
