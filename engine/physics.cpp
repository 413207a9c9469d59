// physics: collider registry, body motion, the trigger contact pass and ray picks.
#include "engine/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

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

Physics::Physics(float cellSize)
    : shapeWrites_(ShapeWrites::writes),
      kinematicWrites_(KinematicWrites::writes),
      bodiedGrid_(cellSize),
      unbodiedGrid_(cellSize) {}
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
        hot_.emplace_back();
    }
    Entry& entry = entries_[slot];
    entry.collider = &collider;
    entry.ref = Ref<Collider>(&collider);
    Hot& hot = hot_[slot];
    hot.object = &collider.gameObject();
    hot.kind = KindOf(collider);
    hot.enabled = collider.enabled() && collider.alive();
    hot.used = true;
    ReadShapeValues(slot);
    BindBody(hot);
    collider.physicsSlot_ = slot;
    SetTrigger(slot, collider.isTrigger);
}

void Physics::RemoveCollider(Collider& collider) {
    std::uint32_t slot = collider.physicsSlot_;
    collider.physicsSlot_ = Collider::kNoSlot;
    if (slot < entries_.size() && hot_[slot].used && entries_[slot].collider == &collider) FreeSlot(slot);
}

// The entry's copy of isTrigger, and its place in the list of triggers.
void Physics::SetTrigger(std::uint32_t slot, bool trigger) {
    Hot& hot = hot_[slot];
    if (hot.trigger == trigger) return;
    hot.trigger = trigger;
    Entry& entry = entries_[slot];
    if (trigger) {
        entry.triggerIndex = static_cast<std::uint32_t>(triggerSlots_.size());
        triggerSlots_.push_back(slot);
        return;
    }
    const std::uint32_t moved = triggerSlots_.back();
    triggerSlots_[entry.triggerIndex] = moved;
    entries_[moved].triggerIndex = entry.triggerIndex;
    triggerSlots_.pop_back();
}

// The entry's copies of the collider's shape values.
void Physics::ReadShapeValues(std::uint32_t slot) {
    Hot& hot = hot_[slot];
    const Collider* collider = entries_[slot].collider;
    hot.center = collider->center;
    switch (hot.kind) {
        case kSphere:
            hot.size = Vec3(static_cast<const SphereCollider*>(collider)->radius, 0.0f, 0.0f);
            break;
        case kBox:
            hot.size = static_cast<const BoxCollider*>(collider)->size;
            break;
        case kCapsule: {
            const auto* capsule = static_cast<const CapsuleCollider*>(collider);
            hot.size = Vec3(
                capsule->radius, capsule->height,
                glm::length(hot.center) + std::fabs(capsule->height) * 0.5f + std::fabs(capsule->radius));
            hot.direction = capsule->direction;
            break;
        }
        default:
            break;  // read through worldShape every time
    }
}

// The collider's world volume from the entry's copies, without a virtual call for the engine's
// own shapes.
WorldShape Physics::ShapeOf(std::uint32_t slot) const {
    const Hot& hot = hot_[slot];
    const Transform& own = hot.object->transform();
    switch (hot.kind) {
        case kSphere:
            return MakeShape(SphereOn(own, hot.center, hot.size.x));
        case kBox:
            return MakeShape(BoxOn(own, hot.center, hot.size));
        case kCapsule:
            return MakeShape(CapsuleOn(own, hot.center, hot.size.x, hot.size.y, hot.direction));
        default:
            return entries_[slot].collider->worldShape();
    }
}

// A collider belongs to the nearest Rigidbody on its object or an ancestor (a compound body).
void Physics::BindBody(Hot& hot) {
    hot.bodySlot = kNoBody;
    for (const Transform* t = &hot.object->transform(); t != nullptr; t = t->parent())
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) {
            if (body->physicsSlot_ < bodies_.size() && bodies_[body->physicsSlot_].body == body) {
                hot.bodySlot = body->physicsSlot_;
                hot.bodyGeneration = bodies_[body->physicsSlot_].generation;
            }
            return;
        }
}

void Physics::BindBodiesBelow(GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.componentAt(i));
        if (collider != nullptr && collider->physicsSlot_ < entries_.size() &&
            entries_[collider->physicsSlot_].collider == collider)
            BindBody(hot_[collider->physicsSlot_]);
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
        bodyFlags_.push_back(0);
    }
    bodies_[slot].body = &body;
    bodies_[slot].alive = body.alive();
    bodyFlags_[slot] = static_cast<std::uint8_t>((body.isKinematic ? 0 : kMoves) |
                                                 (body.pendingAcceleration_ != Vec3(0.0f) ? kPushed : 0));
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
    record.alive = false;
    ++record.generation;
    bodyFlags_[slot] = 0;
    freeBodies_.push_back(slot);
}

std::uint32_t Physics::BodyIdOf(const Hot& hot) const {
    if (hot.bodySlot == kNoBody) return 0;
    const BodyRecord& record = bodies_[hot.bodySlot];
    return record.generation == hot.bodyGeneration && record.body != nullptr ? hot.bodySlot + 1 : 0;
}

void Physics::FreeSlot(std::uint32_t slot) {
    SetTrigger(slot, false);
    entries_[slot] = Entry{};
    hot_[slot] = Hot{};
    pendingFree_.push_back(slot);
}

std::size_t Physics::colliderCount() const {
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < entries_.size(); ++slot)
        if (hot_[slot].used && entries_[slot].collider->alive()) ++count;
    return count;
}

// ---- step

void Physics::Step(Scene& scene, float fixedDt) {
    freeing_.swap(pendingFree_);
    pendingFree_.clear();
    MoveBodies(fixedDt);
    if (ShapeWrites::writes != shapeWrites_) {
        for (std::uint32_t slot = 0; slot < hot_.size(); ++slot)
            if (hot_[slot].used) ReadShapeValues(slot);
        shapeWrites_ = ShapeWrites::writes;
    }
    FindContacts();
    // Slots freed before this pass are in no pair of the new contact set: reusable now.
    freeSlots_.insert(freeSlots_.end(), freeing_.begin(), freeing_.end());
    freeing_.clear();
    RaiseEnters();
}

// Only bodies that move or were pushed are visited: the others' flags are a copy, taken afresh
// whenever any isKinematic was written since.
void Physics::MoveBodies(float fixedDt) {
    if (KinematicWrites::writes != kinematicWrites_) ReadKinematicFlags();
    const std::size_t count = bodyFlags_.size();
    const std::uint8_t* flags = bodyFlags_.data();
    for (std::size_t i = 0; i < count; ++i) {
        // Eight flags at a time: in a crowd of kinematic bodies nearly every word is zero.
        if (i % 8 == 0 && i + 8 <= count) {
            std::uint64_t word;
            std::memcpy(&word, flags + i, sizeof word);
            if (word == 0) {
                i += 7;
                continue;
            }
        }
        if (flags[i] == 0) continue;
        bodyFlags_[i] &= kMoves;
        MoveBody(*bodies_[i].body, fixedDt);
    }
}

void Physics::ReadKinematicFlags() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        const Rigidbody* body = bodies_[i].body;
        std::uint8_t& f = bodyFlags_[i];
        f = static_cast<std::uint8_t>(body == nullptr ? 0 : (f & kPushed) | (body->isKinematic ? 0 : kMoves));
    }
    kinematicWrites_ = KinematicWrites::writes;
}

void Physics::MoveBody(Rigidbody& body, float fixedDt) {
    Vec3 acceleration = body.pendingAcceleration_;
    if (acceleration != Vec3(0.0f)) body.pendingAcceleration_ = Vec3(0.0f);
    if (body.isKinematic || !body.alive() || !body.gameObject().activeInHierarchy()) return;
    if (body.useGravity) acceleration.y -= kGravity;
    body.velocity += acceleration * fixedDt;
    if (body.velocity != Vec3(0.0f)) {
        Transform& t = body.transform();
        t.SetPosition(t.position() + body.velocity * fixedDt);
    }
}

// The live triggers' volumes, from the list kept of them (they are few).
void Physics::GatherTriggers() {
    triggers_.clear();
    triggerBounds_.clear();
    // Scattered over the registry: each entry is asked for well ahead, its object and body
    // record once the entry is likely in.
    constexpr std::size_t kEntryAhead = 8, kObjectAhead = 4;
    const std::size_t count = triggerSlots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kEntryAhead < count) __builtin_prefetch(&hot_[triggerSlots_[i + kEntryAhead]]);
        if (i + kObjectAhead < count) {
            const Hot& ahead = hot_[triggerSlots_[i + kObjectAhead]];
            __builtin_prefetch(ahead.object);
            if (ahead.bodySlot != kNoBody) __builtin_prefetch(&bodies_[ahead.bodySlot]);
        }
        const std::uint32_t slot = triggerSlots_[i];
        const Hot& hot = hot_[slot];
        if (!hot.enabled || !hot.object->activeInHierarchy()) continue;
        Live& live = triggers_.emplace_back();
        live.shape = ShapeOf(slot);
        live.slot = slot;
        live.bodyId = BodyIdOf(hot);
        live.object = hot.object;
        triggerBounds_.push_back(BoundsOf(live.shape));
    }
    // Those on a live body first, the rest after them (in no particular order: the callbacks
    // are raised in the order of the pairs' keys).
    bodiedCount_ = 0;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    bodiedReach_ = {Vec3(kInf), Vec3(-kInf)};
    for (std::uint32_t k = 0; k < triggers_.size(); ++k) {
        if (!BodyLive(triggers_[k].bodyId)) continue;
        // fmin and fmax pass over a NaN, and a bound with a NaN meets nothing.
        const Aabb& b = triggerBounds_[k];
        bodiedReach_.min = {std::fmin(bodiedReach_.min.x, b.min.x), std::fmin(bodiedReach_.min.y, b.min.y),
                            std::fmin(bodiedReach_.min.z, b.min.z)};
        bodiedReach_.max = {std::fmax(bodiedReach_.max.x, b.max.x), std::fmax(bodiedReach_.max.y, b.max.y),
                            std::fmax(bodiedReach_.max.z, b.max.z)};
        std::swap(triggers_[k], triggers_[bodiedCount_]);
        std::swap(triggerBounds_[k], triggerBounds_[bodiedCount_]);
        ++bodiedCount_;
    }
    // Widened by more than the rounding of any volume's bounds that could come this close (an
    // infinite box is left so, and then nothing is passed over).
    if (bodiedCount_ > 0) {
        const Vec3 far = glm::max(glm::abs(bodiedReach_.min), glm::abs(bodiedReach_.max));
        const Vec3 margin(std::fabs(far.x + far.y + far.z) * 1e-5f + 1e-5f);
        bodiedReach_ = {bodiedReach_.min - margin, bodiedReach_.max + margin};
    }
}

// True when a root capsule without a body cannot meet `reach`: its volume lies in a cube around
// the object's position, of its reach times the largest scale (widened for a rotation that is
// not quite of unit length), and the cube misses the box, which was widened for rounding. A
// longer rotation answers false and takes the exact path; so does a NaN, which fails every test.
bool Physics::CapsuleOutOf(const Hot& entry, const Transform& own, const Aabb& reach) {
    const Vec3 p = own.localPosition();
    const Vec3 s = own.localScale();
    const float e = entry.size.z * std::max(std::max(std::fabs(s.x), std::fabs(s.y)), std::fabs(s.z)) * 1.01f;
    // Along the road first: most of a crowd stands ahead of the bullets or behind them.
    if (!(p.z - e > reach.max.z || p.z + e < reach.min.z || p.x - e > reach.max.x || p.x + e < reach.min.x ||
          p.y - e > reach.max.y || p.y + e < reach.min.y))
        return false;
    const Quat q = own.localRotation();
    return std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) <= 1e-3f;
}

// `a`, whose bounds meet trigger k's, against trigger k of this step's list.
void Physics::TestPair(const Live& a, std::uint32_t k) {
    const Live& b = triggers_[k];
    if ((a.bodyId | b.bodyId) == 0 || a.bodyId == b.bodyId) return;
    if (a.object == b.object || !Overlap(a.shape, b.shape)) return;
    if (!BodyLive(a.bodyId) && !BodyLive(b.bodyId)) return;
    current_.Insert(PairSet::Key(a.slot, b.slot));
}

// Pairs of triggers, by a sweep along the road (z) over the triggers sorted by their low end:
// they are few and often bunched (a volley of bullets), where a sweep beats grid cells.
void Physics::PairTriggers() {
    sweep_.clear();
    for (std::uint32_t i = 0; i < triggers_.size(); ++i) {
        const Aabb& b = triggerBounds_[i];
        // Bounds with a NaN meet nothing (every comparison fails), and would break the sort.
        if (b.min.x == b.min.x && b.min.y == b.min.y && b.min.z == b.min.z && b.max.x == b.max.x &&
            b.max.y == b.max.y && b.max.z == b.max.z)
            sweep_.push_back({b.min.z, i});
    }
    std::sort(sweep_.begin(), sweep_.end(),
              [](const SweepItem& a, const SweepItem& b) { return a.minZ < b.minZ; });
    for (std::size_t a = 0; a < sweep_.size(); ++a) {
        const std::uint32_t i = sweep_[a].index;
        const Aabb& bounds = triggerBounds_[i];
        for (std::size_t b = a + 1; b < sweep_.size() && sweep_[b].minZ <= bounds.max.z; ++b)
            if (AabbOverlap(bounds, triggerBounds_[sweep_[b].index])) TestPair(triggers_[i], sweep_[b].index);
    }
}

void Physics::FindContacts() {
    // Only triggers go into the grids: a pair needs one, and they are few (bullets, markers,
    // shields) beside thousands of solid zombies, which only look the triggers up. A solid
    // without a body pairs only with triggers on a live body, so those have a grid of their own
    // and the rest (dying zombies, markers) are looked up only by solids that have a body.
    current_.Clear();
    GatherTriggers();
    if (triggers_.empty()) return;
    const auto triggerCount = static_cast<std::uint32_t>(triggers_.size());
    const auto count = static_cast<std::uint32_t>(hot_.size());
    const std::uint32_t bodiedCount = bodiedCount_;
    bodiedGrid_.Build(triggerBounds_.data(), bodiedCount, count, kNarrowSolid);
    unbodiedGrid_.Build(triggerBounds_.data() + bodiedCount, triggerCount - bodiedCount, count, kNarrowSolid);
    seen_.assign(triggerCount, kNotSeen);
    std::uint32_t search = 0;
    PairTriggers();
    // Then every solid: the entries in a row, and the first cache line of each one's object
    // (flags and transform), asked for well ahead. Capsules (the zombies) take a straight path.
    constexpr std::uint32_t kAhead = 16;
    const Hot* hot = hot_.data();
    Live solid;
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        if (slot + kAhead < count) __builtin_prefetch(hot[slot + kAhead].object);
        const Hot& entry = hot[slot];
        if (!entry.used || entry.trigger || !entry.enabled || !entry.object->activeInHierarchy()) continue;
        // The full volume is written only once a trigger's bounds are met: most solids meet none.
        Aabb bounds;
        CapsuleShape capsule;
        bool shaped = entry.kind != kCapsule;
        if (shaped) {
            solid.shape = ShapeOf(slot);
            bounds = BoundsOf(solid.shape);
        } else {
            const Transform& own = entry.object->transform();
            const bool root = own.parent() == nullptr;
            // Most of a crowd stands far from every bullet: such a capsule is passed over before
            // its volume is worked out.
            if (root && entry.bodySlot == kNoBody && CapsuleOutOf(entry, own, bodiedReach_)) continue;
            capsule = root ? CapsuleOnPose(collider_shapes::RootPose(own), entry.center, entry.size.x,
                                           entry.size.y, entry.direction)
                           : CapsuleOn(own, entry.center, entry.size.x, entry.size.y, entry.direction);
            bounds = BoundsOf(capsule);
        }
        auto visit = [&](std::uint32_t k) {
            if (seen_[k] == search) return;
            seen_[k] = search;
            if (!AabbOverlap(bounds, triggerBounds_[k])) return;
            if (!shaped) {
                solid.shape = MakeShape(capsule);
                shaped = true;
            }
            solid.slot = slot;
            solid.object = entry.object;
            solid.bodyId = BodyIdOf(entry);
            TestPair(solid, k);
        };
        // The grid of triggers on a live body; for a solid with a body also the other one, whose
        // triggers come after those in this step's list.
        bodiedGrid_.Query(bounds, visit);
        if (entry.bodySlot != kNoBody && bodiedCount != triggerCount)
            unbodiedGrid_.Query(bounds, [&](std::uint32_t item) { visit(bodiedCount + item); });
        ++search;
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
        if (entry.collider == nullptr || entry.collider->ignoreRaycast ||
            !entry.collider->isActiveAndEnabled())
            continue;
        Collider* collider = entry.collider;
        std::optional<float> t = RayDistance(ray, collider->worldShape());
        if (!t || *t > maxDistance || (best && *t >= best->distance)) continue;
        best = RaycastHit{&collider->gameObject(), collider, ray.origin + ray.direction * *t, *t};
    }
    return best;
}

}  // namespace engine
