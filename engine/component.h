// component: the base of everything the game writes, and the CRTP helper game types derive through.
//
//   class DataManager : public engine::ComponentOf<DataManager> {
//   public:
//       static constexpr std::string_view kTypeName = "DataManager";
//       static void RegisterOperations(engine::OperationBinder<DataManager>& ops) {
//           ops.Add("New_Kaydet", &DataManager::New_Kaydet);
//       }
//       void Awake() override;
//   };
//   class ZombieFollow : public engine::ComponentOf<ZombieFollow, ZombieClass> { ... };
//
// Callbacks run only while the object is active in the hierarchy; Start, Update, LateUpdate and
// FixedUpdate also need the component enabled. Awake runs once, when the object is first active
// after the scene began play; Start runs before the first Update. OnDestroy runs when a woken
// component is freed (removal stage or scene tear-down).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object_arena.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;

// Aligned to a cache line, with the vtable pointer, flags and place in its first line.
class alignas(64) Component : public RefTarget, public ArenaAllocated {
public:
    Component() = default;
    // Copies the component's own settings (enabled); the engine's bookkeeping starts afresh.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // ---- callbacks. Never call Component::Update/LateUpdate/FixedUpdate from an override: the
    // base versions mark the component as not needing that callback, so the frame skips it.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() { skip_ |= kSkipUpdate; }
    virtual void LateUpdate() { skip_ |= kSkipLateUpdate; }
    virtual void FixedUpdate() { skip_ |= kSkipFixedUpdate; }
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTap() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}
    // The fields the per-frame callbacks read first, when they lie beyond the first cache line:
    // the frame asks for them a few turns ahead, beside the component's first line. Asked once,
    // when the component starts.
    virtual const void* FrameData() const { return nullptr; }

    // ---- identity
    virtual std::string_view TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // A small number for the component's own class, the same for every component of it (copies
    // included), 0 if it was never added through AddComponent. Lets a per-frame pass sort
    // components by kind with one read instead of a cast each.
    std::uint16_t typeId() const { return typeId_; }
    template <class T>
    static std::uint16_t TypeIdOf() {
        static const std::uint16_t id = NextTypeId();
        return id;
    }

    // ---- place
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, not removed, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Not removed (Destroy not yet called on it or its object).
    bool alive() const { return !destroyed_; }

    // ---- routines and delayed calls (game time)
    // Routines need the object active in the hierarchy (refused with a warning otherwise) and end
    // when it goes inactive or is removed; delayed calls go on while inactive, not after removal.
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    // Calls this component's operation `operationName` (see OperationRegistry) after the delay.
    void Invoke(std::string_view operationName, float delaySeconds);
    void CancelInvoke();
    bool IsInvoking() const;

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;

    // After enabled() or alive() changed: for engine types that keep a copy of the two beside
    // the fields they read most.
    virtual void OnStateChanged() {}

    static constexpr std::uint8_t kSkipUpdate = 1;
    static constexpr std::uint8_t kSkipLateUpdate = 2;
    static constexpr std::uint8_t kSkipFixedUpdate = 4;
    static std::uint16_t NextTypeId();

    std::uint8_t skip_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    std::uint16_t typeId_ = 0;  // beside the flags, in what would be padding
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept here so the hot accessors are inline
    Scene* scene_ = nullptr;
    std::uint32_t sceneIndex_ = 0;  // position in the scene's list of live components, +1 (0: none)
    std::uint32_t stageSlot_[3] = {0, 0,
                                   0};  // positions in the scene's Update/LateUpdate/FixedUpdate lists, +1
    std::uint32_t firstRoutine_ = 0;
    std::uint32_t invokeEpoch_ = 0;
};

// Supplies TypeName (from T::kTypeName) and Clone (T's copy constructor).
template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    using BaseComponent = Base;
    using Base::Base;

    std::string_view TypeName() const override { return T::kTypeName; }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace engine
