// ref: weak references to objects and components that may be removed.
//
// Every GameObject and Component owns a slot in a process-wide table (slot index + generation).
// A Ref keeps the index and the generation; removal bumps the generation, so Get() answers
// nullptr from then on. Access is one table read: no hashing, no scan.
// While a tree is being copied (Scene::Instantiate) a remap table is active: Refs copied then
// that point into the original tree are redirected to the matching object of the copy.
// Frame thread only.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class RefTarget;
class GameObject;
class Scene;

namespace detail {

struct RefSlot {
    RefTarget* target = nullptr;
    std::uint32_t generation = 0;
    std::uint32_t nextFree = 0;
};

struct RefTable {
    RefSlot* slots = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t freeHead = 0;  // 0: no free slot (slot 0 is never handed out)
};

// Plain data, constant-initialised, never destroyed: safe to use from any static destructor.
inline RefTable gRefTable{};

// Sorted pairs original slot -> copy slot, active only during a tree copy.
struct RefRemap {
    const std::uint32_t* from = nullptr;  // sorted ascending
    const std::uint32_t* to = nullptr;
    std::uint32_t count = 0;
};
inline const RefRemap* gActiveRemap = nullptr;

std::uint32_t AcquireRefSlot(RefTarget* target);
void ReleaseRefSlot(std::uint32_t slot);
void BindRefSlot(std::uint32_t slot, RefTarget* target);
// Redirects (slot, generation) through the active remap when it points into the copied tree.
void RemapRef(std::uint32_t& slot, std::uint32_t& generation);

}  // namespace detail

// Base of everything a Ref can point to. Copying a RefTarget gives the copy its own slot
// (the slot reserved for it by an active remap, else a fresh one).
class RefTarget {
public:
    RefTarget();
    RefTarget(const RefTarget& original);
    RefTarget& operator=(const RefTarget&) { return *this; }  // identity is never copied
    ~RefTarget();

    std::uint32_t refSlot() const { return refSlot_; }
    std::uint32_t refGeneration() const { return refGeneration_; }
    bool refReleased() const { return refSlot_ == 0; }

protected:
    // From now on every Ref to this target reports it gone.
    void ReleaseRef();

private:
    friend class GameObject;
    friend class Scene;

    std::uint32_t refSlot_ = 0;
    std::uint32_t refGeneration_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) {  // NOLINT: implicit on purpose, `Ref<Enemy> e = &enemy;`
        if (target != nullptr && !target->refReleased()) {
            slot_ = target->refSlot();
            generation_ = target->refGeneration();
        }
    }
    Ref(const Ref& other) : slot_(other.slot_), generation_(other.generation_) {
        if (detail::gActiveRemap != nullptr) [[unlikely]]
            detail::RemapRef(slot_, generation_);
    }
    Ref& operator=(const Ref& other) {
        slot_ = other.slot_;
        generation_ = other.generation_;
        if (detail::gActiveRemap != nullptr) [[unlikely]]
            detail::RemapRef(slot_, generation_);
        return *this;
    }
    // A Ref to a derived type converts to a Ref to its base.
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(other.Get()) {}

    // The target, or nullptr once it was removed.
    T* Get() const {
        if (slot_ == 0) return nullptr;
        const detail::RefSlot& s = detail::gRefTable.slots[slot_];
        return s.generation == generation_ ? static_cast<T*>(s.target) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { slot_ = generation_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) {
        return a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
