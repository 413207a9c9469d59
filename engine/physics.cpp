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
    entry.collider = Ref<Collider>(&collider);
    entry.identity = &collider;
    BindBody(entry);
    entry.used = true;
    collider.physicsSlot_ = slot;
}

void Physics::RemoveCollider(Collider& collider) {
    std::uint32_t slot = collider.physicsSlot_;
    collider.physicsSlot_ = Collider::kNoSlot;
    if (slot < entries_.size() && entries_[slot].used && entries_[slot].identity == &collider) FreeSlot(slot);
}

// A collider belongs to the nearest Rigidbody on its object or an ancestor (a compound body).
void Physics::BindBody(Entry& entry) {
    entry.body.Reset();
    for (const Transform* t = &entry.identity->transform(); t != nullptr; t = t->parent())
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) {
            entry.body = Ref<Rigidbody>(body);
            return;
        }
}

void Physics::BindBodiesBelow(GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.componentAt(i));
        if (collider != nullptr && collider->physicsSlot_ < entries_.size() &&
            entries_[collider->physicsSlot_].identity == collider)
            BindBody(entries_[collider->physicsSlot_]);
    }
    for (Transform* child : object.transform().children()) BindBodiesBelow(child->gameObject());
}

void Physics::AddBody(Rigidbody& body) {
    if (body.registered_) return;
    body.registered_ = true;
    bodies_.emplace_back(&body);
    BindBodiesBelow(body.gameObject());
}

void Physics::RemoveBody(Rigidbody& body) {
    // The body's Ref already reads gone for its colliders and for bodies_, which forget it lazily.
    body.registered_ = false;
}

void Physics::FreeSlot(std::uint32_t slot) {
    entries_[slot] = Entry{};
    pendingFree_.push_back(slot);
}

std::size_t Physics::colliderCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.used && e.collider; }));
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

void Physics::MoveBodies(float fixedDt) {
    constexpr std::size_t kAhead = 8;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (i + kAhead < bodies_.size()) __builtin_prefetch(bodies_[i + kAhead].Get());
        Rigidbody* body = bodies_[i].Get();
        if (body == nullptr) continue;
        bodies_[kept++] = bodies_[i];
        Vec3 acceleration = body->pendingAcceleration_;
        body->pendingAcceleration_ = Vec3(0.0f);
        if (body->isKinematic || !body->gameObject().activeInHierarchy()) continue;
        if (body->useGravity) acceleration.y -= kGravity;
        body->velocity += acceleration * fixedDt;
        if (body->velocity != Vec3(0.0f)) {
            Transform& t = body->transform();
            t.SetPosition(t.position() + body->velocity * fixedDt);
        }
    }
    bodies_.resize(kept);
}

void Physics::GatherLive() {
    live_.clear();
    liveBounds_.clear();
    triggers_.clear();
    triggerBounds_.clear();
    // Colliders and their objects live apart on the heap: ask for them a few entries early.
    // A used entry's identity stays valid memory until its OnDestroy clears the entry.
    constexpr std::uint32_t kColliderAhead = 16, kObjectAhead = 8;
    const auto count = static_cast<std::uint32_t>(entries_.size());
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        if (slot + kColliderAhead < count) __builtin_prefetch(entries_[slot + kColliderAhead].identity);
        if (slot + kObjectAhead < count && entries_[slot + kObjectAhead].used)
            __builtin_prefetch(&entries_[slot + kObjectAhead].identity->gameObject().transform());
        Entry& entry = entries_[slot];
        if (!entry.used) continue;
        Collider* collider = entry.collider.Get();
        if (collider == nullptr) {
            entries_[slot] = Entry{};
            freeing_.push_back(slot);
            continue;
        }
        // isActiveAndEnabled, spelled with the inline accessors (this loop runs over every collider)
        if (!collider->enabled() || !collider->alive() || !collider->gameObject().activeInHierarchy())
            continue;
        Live& live = live_.emplace_back();
        live.slot = slot;
        live.object = &collider->gameObject();
        live.shape = collider->worldShape();
        live.trigger = collider->isTrigger;
        live.body = entry.body.Get();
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
    grid_.Build(triggerBounds_.data(), triggerBounds_.size());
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
            if ((a.body == nullptr && b.body == nullptr) || a.object == b.object || a.body == b.body) return;
            if (!AabbOverlap(boundsA, triggerBounds_[k]) || !Overlap(a.shape, b.shape)) return;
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
        Ref<Collider> a = entries_[PairSet::First(key)].collider;
        Ref<Collider> b = entries_[PairSet::Second(key)].collider;
        if (!a || !b) continue;
        NotifyEnter(a, b);
        NotifyEnter(b, a);
    }
}

// ---- ray picks

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) const {
    std::optional<RaycastHit> best;
    for (const Entry& entry : entries_) {
        Collider* collider = entry.used ? entry.collider.Get() : nullptr;
        if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
        std::optional<float> t = RayDistance(ray, collider->worldShape());
        if (!t || *t > maxDistance || (best && *t >= best->distance)) continue;
        best = RaycastHit{&collider->gameObject(), collider, ray.origin + ray.direction * *t, *t};
    }
    return best;
}

}  // namespace engine
